/*
 * Checks the command line parser from argument list to options or error text, with an environment
 * made up by each test in place of the process's own. Rules with several cases are tables walked
 * by a loop: the data and state folders, server addresses and bad input. The last test ties two
 * other parts together, the help text and the script runner, so that a command the runner accepts
 * is also shown to the user.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/app/command_line.h"
#include "platform/sdl/app/script_runner.h"

using namespace platform;

namespace {

// A made-up environment with HOME alone by default. Giving it a map replaces that one whole, so a
// case that does not list HOME really has none.
struct Env {
    std::map<std::string, std::string> vars{{"HOME", "/home/ana"}};
    EnvironmentLookup lookup() const {
        // The function keeps a pointer to this Env and returns pointers into its strings, so the
        // Env must outlive its use. In parse() the default argument lives until the call is over,
        // which is enough.
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

ParsedCommandLine parse(std::vector<std::string> args, const Env& env = {}) {
    return parse_command_line(args, env.lookup());
}

}  // namespace

TEST(CommandLine, DefaultsWithoutArguments) {
    ParsedCommandLine p = parse({});
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.data_dir, "/home/ana/.local/share/velunora");
    EXPECT_EQ(p.options.width, 540);
    EXPECT_EQ(p.options.height, 960);
    EXPECT_FALSE(p.options.size_given) << "the window may open at its kept size";
    EXPECT_TRUE(p.options.server.empty());
    EXPECT_FALSE(p.options.headless || p.options.offline || p.options.list_nodes || p.options.list_reminders);
    // Both are optional values, so this checks that they were not given, not that they are zero.
    EXPECT_FALSE(p.options.fixed_dt || p.options.frames);
    EXPECT_EQ(p.options.content_dir, VELUNORA_CONTENT_DIR);
}

TEST(CommandLine, DataFolderFollowsXdgRules) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string expected;
    } cases[] = {
        {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/datos"}}, "/datos/velunora"},
        // A relative XDG_DATA_HOME is ignored.
        {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "datos"}}, "/home/ana/.local/share/velunora"},
        {{{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}}, "/home/ana/.local/share/velunora"},
    };
    // The three cases cover an absolute path, which is used with the app's folder added, a
    // relative one, and an empty one; the last two fall back to the folder under HOME.
    for (const Case& c : cases) {
        Env env{c.vars};
        ParsedCommandLine p = parse({}, env);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.options.data_dir, c.expected);
    }
    // With no variables at all there is nowhere to derive the data folder from, which is an error
    // that must name HOME. An explicit --data-dir removes the need for it.
    Env no_home{{}};
    EXPECT_NE(parse({}, no_home).error.find("HOME"), std::string::npos);
    EXPECT_TRUE(parse({"--data-dir", "/srv/velunora"}, no_home).ok());
}

// The log and the window's kept size and place live there.
TEST(CommandLine, StateFolderFollowsXdgRules) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string expected;
    } cases[] = {
        {{{"HOME", "/home/ana"}, {"XDG_STATE_HOME", "/estado"}}, "/estado/velunora"},
        {{{"HOME", "/home/ana"}, {"XDG_STATE_HOME", "estado"}}, "/home/ana/.local/state/velunora"},
        {{{"HOME", "/home/ana"}}, "/home/ana/.local/state/velunora"},
        // Nowhere to keep it: the window is simply not kept.
        {{{"XDG_DATA_HOME", "/datos"}}, ""},
    };
    // The last case has no HOME but does give XDG_DATA_HOME, so parsing succeeds and only the
    // state folder is empty: unlike the data folder, its absence is not an error.
    for (const Case& c : cases) {
        ParsedCommandLine p = parse({}, Env{c.vars});
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.options.state_dir, c.expected);
    }
}

TEST(CommandLine, AcceptsEveryOptionInBothForms) {
    // Mixes "--name value" with "--name=value" on one line, so a parser that took one value too
    // many or too few would upset the options after it.
    ParsedCommandLine p = parse({"--data-dir", "/d", "--server=https://api.example.org:8443/", "--size", "1080x1920",
                                 "--headless", "--fixed-dt=0.016", "--frames", "30", "--script", "s.txt", "--log",
                                 "app.log", "--content", "/c", "--offline"});
    ASSERT_TRUE(p.ok()) << p.error;
    const CommandLine& o = p.options;
    EXPECT_EQ(o.data_dir, "/d");
    // The slash at the end of the address given is dropped.
    EXPECT_EQ(o.server, "https://api.example.org:8443");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_TRUE(o.size_given);
    EXPECT_TRUE(o.headless);
    ASSERT_TRUE(o.fixed_dt);
    EXPECT_DOUBLE_EQ(*o.fixed_dt, 0.016);
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.log_file, "app.log");
    EXPECT_EQ(o.content_dir, "/c");
    EXPECT_TRUE(o.offline);

    // Parsed apart from the long line above, since --list-nodes is refused together with --script.
    EXPECT_TRUE(parse({"--list-nodes"}).options.list_nodes);
    EXPECT_TRUE(parse({"--list-reminders"}).options.list_reminders);
    EXPECT_TRUE(parse({"--help"}).options.help);
    // Asking for help does not stop the checking: an unknown option after it is still an error.
    EXPECT_FALSE(parse({"--help", "--bogus"}).ok());
}

TEST(CommandLine, ServerAddresses) {
    // An accepted address is reduced to scheme, host and port, the scheme in lower case and
    // without a final slash. Refused are other schemes, a missing scheme or host, a path, a user,
    // a query, a space, and a port that is empty or outside 1 to 65535, such as 0 and 70000.
    struct Case {
        const char* url;
        const char* normalised;  // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"HTTPS://api.example.org/", "https://api.example.org"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://localhost", "http://localhost"},
        {"ftp://example.org", nullptr},
        {"http://", nullptr},
        {"example.org", nullptr},
        {"http://example.org/api", nullptr},
        {"http://user@example.org", nullptr},
        {"http://example.org:0", nullptr},
        {"http://example.org:70000", nullptr},
        {"http://example.org:", nullptr},
        {"http://exa mple.org", nullptr},
        {"http://example.org?x=1", nullptr},
    };
    for (const Case& c : cases) {
        auto got = normalise_server(c.url);
        if (c.normalised) {
            // Compared as optionals, so a refusal shows up as a failed comparison instead of
            // reading a value that is not there.
            EXPECT_EQ(got, std::optional<std::string>(c.normalised)) << c.url;
        } else {
            EXPECT_FALSE(got) << c.url << " -> " << got.value_or("");
        }
    }
}

TEST(CommandLine, BadInputNamesTheProblem) {
    // The message is a fragment looked for inside the error, so the parser may add to it. Numbers
    // must be used up entirely: "0.1s", "2.5" and "540x960x2" start well and are still refused.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--nope"}, "unknown option --nope"},
        {{"extra"}, "unexpected argument extra"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "540"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "0x960"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "540x960x2"}, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "99999x10"}, "--size: expected WIDTHxHEIGHT"},
        {{"--fixed-dt", "0"}, "--fixed-dt: expected seconds"},
        {{"--fixed-dt", "-0.1"}, "--fixed-dt: expected seconds"},
        {{"--fixed-dt", "nan"}, "--fixed-dt: expected seconds"},
        {{"--fixed-dt", "0.1s"}, "--fixed-dt: expected seconds"},
        {{"--frames", "0"}, "--frames: expected a whole number"},
        {{"--frames", "2.5"}, "--frames: expected a whole number"},
        {{"--server", "ftp://x"}, "--server: expected http://"},
        {{"--data-dir="}, "--data-dir: the value is empty"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--list-nodes", "--script", "s.txt"}, "cannot be used together"},
    };
    for (const Case& c : cases) {
        // Uses the default environment with HOME, so the error can only come from the arguments.
        ParsedCommandLine p = parse(c.args);
        EXPECT_NE(p.error.find(c.message), std::string::npos) << "args[0]=" << c.args[0] << " error: " << p.error;
    }
}

// --help is where a script's author looks: every command the runner takes is
// listed there, with what it needs.
TEST(CommandLine, HelpListsEveryScriptCommand) {
    // The list is kept by hand: a new script command needs a row here, with a line the runner
    // accepts and the words the help uses for it.
    struct Caso {
        const char* linea;  // a valid use
        const char* ayuda;  // as the help shows it
    } casos[] = {{"wait 1", "wait SECONDS"},
                 {"wait-for A 1", "wait-for PATH SECONDS"},
                 {"tap A", "tap PATH"},
                 {"drag A 1 2 1", "drag PATH DX DY SECONDS"},
                 {"wheel A 1", "wheel PATH NOTCHES"},
                 {"circle A 10 1 1", "circle PATH RADIUS TURNS SECONDS"},
                 {"expect-screen A", "expect-screen NAME"},
                 {"expect-text A b", "expect-text PATH TEXT"},
                 {"expect-pref K 1", "expect-pref KEY VALUE"},
                 {"set-pref K 1", "set-pref KEY VALUE"},
                 {"screenshot a.png", "screenshot FILE.png"},
                 {"dump", "dump"},
                 {"key back", "key NAME"},
                 {"pause", "pause"},
                 {"resume", "resume"},
                 {"quit", "quit"}};
    const std::string ayuda = usage_text();
    for (const Caso& c : casos) {
        std::ostringstream out;
        // A new runner for each line, so that nothing carries over from the one before. The line
        // is only loaded, which is enough to have its command and arguments accepted.
        ScriptRunner runner(out);
        EXPECT_TRUE(runner.load(c.linea)) << c.linea << ": " << runner.error();
        EXPECT_NE(ayuda.find(c.ayuda), std::string::npos) << c.ayuda;
    }
}
