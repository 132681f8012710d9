/*
 * Turns the argument list into a CommandLine, or into an error text for the first thing that is
 * wrong. parse_command_line() looks each name up in kOptions, fetches its value from after the '='
 * or from the next argument, and a switch checks and stores it. Checks across options and the
 * default folders come after the loop, once it is known what was given. The environment is read
 * only through the lookup passed in, and nothing here touches the disk or prints.
 */
#include "platform/desktop/app/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace platform {
namespace {

// Each value has a row in kOptions and a case in parse_command_line(); a new option needs both,
// and a line in usage_text().
enum class Opt {
    Help, DataDir, Server, Size, Headless, FixedDt, Frames, Script, ListNodes, Log, Content, Offline, QuitAfter,
    ListReminders, Social, Browser, Verbose
};

// takes_value decides whether the parser uses up the following argument, so a wrong flag here
// would also misread what comes after the option.
struct OptionInfo {
    std::string_view name;
    Opt opt;
    bool takes_value;
};

constexpr OptionInfo kOptions[] = {
    {"--help", Opt::Help, false},         {"--data-dir", Opt::DataDir, true}, {"--server", Opt::Server, true},
    {"--size", Opt::Size, true},          {"--headless", Opt::Headless, false},
    {"--fixed-dt", Opt::FixedDt, true},   {"--frames", Opt::Frames, true},    {"--script", Opt::Script, true},
    {"--list-nodes", Opt::ListNodes, false}, {"--log", Opt::Log, true},       {"--content", Opt::Content, true},
    {"--offline", Opt::Offline, false},   {"--quit-after", Opt::QuitAfter, true},
    {"--list-reminders", Opt::ListReminders, false},
    {"--social", Opt::Social, true},      {"--browser", Opt::Browser, true},
    {"--verbose", Opt::Verbose, false},
};

// Inclusive limit for each side: 16384x1 is accepted, 16385x1 is not.
constexpr int kMaxSide = 16384;

// Accepts s only if the number uses up all of it: "12" passes, while "12x", " 12" and "+12" fail.
// On failure out may still have changed ("12x" leaves 12 there), so callers must not use it then.
// from_chars ignores the locale, so the decimal separator is a point everywhere.
template <class T>
bool parse_whole(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a whole number. w and h may be overwritten even when the result is false.
bool parse_size(std::string_view s, int& w, int& h) {
    std::size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    return parse_whole(s.substr(0, x), w) && parse_whole(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxSide &&
           h <= kMaxSide;
}

// Checks the characters, not the full grammar of names or addresses. A bracketed host such as
// "[::1]" may hold hex digits, colons and dots; any other host may hold letters, digits, hyphens
// and dots, and may not start with a dot or a hyphen. The casts to unsigned char matter because
// the <cctype> functions are undefined for negative values.
bool valid_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        return true;
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    return host.front() != '.' && host.front() != '-';
}

// The base directory rules' state folder: what should outlive a run but is
// not worth a backup (logs, the window's place).
std::string default_state_dir(const EnvironmentLookup& env) {
    const char* xdg = env("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velunora";
    const char* home = env("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/state/velunora";
    // Having no state folder is not an error, unlike in default_data_dir(); the result is just
    // empty.
    return {};
}
}  // namespace

// With XDG_DATA_HOME=/x the result is /x/velunora; with it unset or relative, HOME=/h gives
// /h/.local/share/velunora. error is written only when neither helps, and the result is then
// empty.
std::string default_data_dir(const EnvironmentLookup& env, std::string& error) {
    const char* xdg = env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base
    // directory rules say.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/velunora";
    const char* home = env("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/velunora";
    error = "cannot tell where to keep the app's data: HOME is not set; use --data-dir DIR";
    return {};
}

std::optional<std::string> normalise_server(std::string_view url) {
    std::string scheme;
    for (std::string_view s : {"http://", "https://"}) {
        if (url.size() < s.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < s.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(url[i])) == s[i];
        if (same) scheme = s;
    }
    if (scheme.empty()) return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find_first_of("/?#@ \t") != std::string_view::npos) return std::nullopt;
    std::string_view host = rest;
    std::size_t colon = rest.rfind(':');
    // A colon with a ']' after it belongs to an IPv6 address, not to a port. In "[::1]" the last
    // colon is inside the brackets, so the whole text is the host; in "[::1]:8080" it follows
    // them, so 8080 is the port.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        host = rest.substr(0, colon);
        int port = 0;
        std::string_view digits = rest.substr(colon + 1);
        // An empty port ("host:") fails in parse_whole(), and the lower bound also catches
        // negative numbers, which from_chars reads.
        if (digits.size() > 5 || !parse_whole(digits, port) || port < 1 || port > 65535) return std::nullopt;
    }
    if (!valid_host(host)) return std::nullopt;
    return scheme + std::string(rest);
}

// args must not contain the program name, since parsing starts at index 0. The first problem sets
// error and returns at once with options only partly filled, so the caller has to look at error
// first. When an option is repeated, the later value replaces the earlier one.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args, const EnvironmentLookup& env) {
    ParsedCommandLine out;
    CommandLine& o = out.options;
    o.content_dir = VELUNORA_CONTENT_DIR;
    bool data_dir_given = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg, value;
        bool inline_value = false;
        // Only the first '=' splits, so a value may contain more: "--browser=env A=b prog" has the
        // value "env A=b prog".
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        const OptionInfo* known = nullptr;
        for (const OptionInfo& s : kOptions)
            if (s.name == name) known = &s;
        if (!known) {
            out.error = arg.starts_with("-") ? "unknown option " + std::string(name)
                                             : "unexpected argument " + std::string(arg);
            return out;
        }
        // The next argument is taken as the value whatever it looks like: "--log --offline" logs
        // to a file named "--offline" and does not set offline. The ++i keeps the loop from
        // reading it again as an option.
        if (known->takes_value && !inline_value) {
            if (i + 1 >= args.size()) {
                out.error = std::string(name) + " needs a value";
                return out;
            }
            value = args[++i];
        } else if (!known->takes_value && inline_value) {
            out.error = std::string(name) + " takes no value";
            return out;
        }
        // Only sets the error; each caller still has to return. It captures name and value by
        // reference, so it quotes what was given.
        auto fail = [&](const std::string& why) {
            out.error = std::string(name) + ": " + why + " (got \"" + std::string(value) + "\")";
        };
        // Catches "--log=" as well as an empty next argument, so the cases below can count on a
        // value that is not empty.
        if (known->takes_value && value.empty()) {
            fail("the value is empty");
            return out;
        }
        switch (known->opt) {
        case Opt::Help: o.help = true; break;
        case Opt::DataDir: o.data_dir = value; data_dir_given = true; break;
        case Opt::Server:
            if (auto s = normalise_server(value)) {
                o.server = *s;
            } else {
                fail("expected http://HOST[:PORT] or https://HOST[:PORT]");
                return out;
            }
            break;
        case Opt::Size:
            if (!parse_size(value, o.width, o.height)) {
                fail("expected WIDTHxHEIGHT in pixels, each 1 to " + std::to_string(kMaxSide));
                return out;
            }
            o.size_given = true;
            break;
        case Opt::Headless: o.headless = true; break;
        case Opt::FixedDt: {
            double dt = 0;
            // from_chars also reads "inf" and "nan". NaN makes both range comparisons false and
            // would get through without the isfinite() test.
            if (!parse_whole(value, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1) {
                fail("expected seconds per frame, above 0 and at most 1");
                return out;
            }
            o.fixed_dt = dt;
            break;
        }
        case Opt::Frames: {
            long n = 0;
            // "2.5" is refused, as the integer parse stops at the point and leaves ".5" over.
            if (!parse_whole(value, n) || n < 1) {
                fail("expected a whole number of frames, at least 1");
                return out;
            }
            o.frames = n;
            break;
        }
        case Opt::QuitAfter: {
            double seconds = 0;
            if (!parse_whole(value, seconds) || !std::isfinite(seconds) || seconds <= 0) {
                fail("expected seconds, above 0");
                return out;
            }
            o.quit_after = seconds;
            break;
        }
        case Opt::Script: o.script = value; break;
        case Opt::ListNodes: o.list_nodes = true; break;
        case Opt::Log: o.log_file = value; break;
        case Opt::Content: o.content_dir = value; break;
        case Opt::Offline: o.offline = true; break;
        case Opt::ListReminders: o.list_reminders = true; break;
        case Opt::Social:
            if (auto s = normalise_server(value)) {
                o.social = *s;
            } else {
                fail("expected http://HOST[:PORT] or https://HOST[:PORT]");
                return out;
            }
            break;
        case Opt::Browser: {
            // Words split on blanks and run without a shell.
            o.browser.clear();
            // Quotes have no meaning here: a "b c" becomes the three words a, "b and c", so a
            // program path with a blank in it cannot be given.
            std::string word;
            for (char ch : value) {
                if (ch == ' ' || ch == '\t') {
                    if (!word.empty()) o.browser.push_back(std::move(word));
                    // A string that was moved from has an unspecified value, so it is emptied
                    // before the next word.
                    word.clear();
                } else {
                    word += ch;
                }
            }
            if (!word.empty()) o.browser.push_back(std::move(word));
            // Reached when the value holds nothing but blanks, which the check for an empty value
            // lets through.
            if (o.browser.empty()) {
                fail("expected a program");
                return out;
            }
            break;
        }
        case Opt::Verbose: o.verbose = true; break;
        }
    }
    // Returns before the folders are worked out, so --help works without HOME. A bad argument
    // anywhere on the line still wins, because the loop has already returned with its error.
    if (o.help) return out;
    // Tested after the loop so that the order of the two options does not matter.
    if (o.list_nodes && !o.script.empty()) {
        out.error = "--list-nodes and --script cannot be used together";
        return out;
    }
    // The default is looked up only when needed: with --data-dir given, a missing HOME must not
    // produce an error.
    if (!data_dir_given) o.data_dir = default_data_dir(env, out.error);
    o.state_dir = default_state_dir(env);
    return out;
}

// A raw string, so the backslashes and quotes in the script section print as written. The defaults
// and limits named in it are plain text and have to be kept in step with the parser by hand.
std::string usage_text() {
    return R"(Usage: velunora [OPTIONS]

Options:
  --help               show this help and exit
  --data-dir DIR       where preferences and the device id are kept
                       (default: $XDG_DATA_HOME/velunora or ~/.local/share/velunora)
  --server URL         the app's server, http://HOST[:PORT] or https://HOST[:PORT]
  --content DIR        the content folder (pictures, data sets, music)
  --size WxH           window size in pixels (default: the size and place the
                       window had when it last closed, else 540x960)
  --headless           no visible window, no sound card, no reminder agent
                       started; for scripts and tests
  --fixed-dt SECONDS   every frame advances by this much time, so runs repeat exactly
  --frames N           quit after N frames
  --quit-after SECONDS quit after this much wall-clock time, idle or not
  --script FILE        run an automation script (see below)
  --list-nodes         print the node tree of the first screen and exit
  --log FILE           append the diagnostic log to FILE (default: velunora.log in
                       $XDG_STATE_HOME/velunora or ~/.local/state/velunora)
  --verbose            show the whole log on standard error, not only warnings
  --offline            behave as a device without a network: no request goes out
  --list-reminders     print the pending reminders (id, local date and time,
                       title) and exit
  --social URL         the social network, http://HOST[:PORT] (default: the server)
  --browser CMD        the program that opens web pages, run without a
                       shell with the address as its last argument (default: xdg-open)

Script commands, one per line ('#' starts a comment line):
  wait SECONDS                 wait-for PATH SECONDS
  tap PATH                     drag PATH DX DY SECONDS
  expect-screen NAME           expect-text PATH TEXT
  expect-pref KEY VALUE        set-pref KEY VALUE
  screenshot FILE.png          dump
  key NAME                     wheel PATH NOTCHES
  circle PATH RADIUS TURNS SECONDS
  pause                        resume
  quit
key NAME is one of back, tab, shift-tab, return, space, play-pause, stop.
PATH is a node path from the screen root, e.g. MainMenu/BtnMeditaciones. TEXT and
string VALUEs may be "quoted" with \" \\ and \n escapes.

Exit status: 0 on success, 1 when a script expectation fails or the app cannot
start, 2 for bad arguments or an unreadable script.
)";
}

}  // namespace platform
