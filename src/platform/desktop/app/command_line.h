#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the desktop app was asked to do.
struct CommandLine {
    bool help = false;
    std::string data_dir;
    std::string server;  // scheme and host without trailing slash; empty: the build's
    int width = 540;
    int height = 960;
    bool size_given = false;  // --size: the window does not open at its kept size
    bool headless = false;
    std::optional<double> fixed_dt;
    std::optional<long> frames;
    std::optional<double> quit_after;
    std::string script;
    bool list_nodes = false;
    std::string log_file;  // empty: velunora.log in the state folder
    bool verbose = false;
    // Where the log and the window's size and place are kept:
    // $XDG_STATE_HOME/velunora, else ~/.local/state/velunora.
    std::string state_dir;
    std::string content_dir;
    bool offline = false;
    bool list_reminders = false;
    std::string social;                // the social network's address; empty: the server's
    std::vector<std::string> browser;  // program and arguments; empty: the desktop's opener
};

struct ParsedCommandLine {
    CommandLine options;
    std::string error;  // set when the arguments are unusable (exit status 2)
    bool ok() const { return error.empty(); }
};

// Reads an environment variable; nullptr when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Parses the arguments after the program name. Defaults: the data folder is
// $XDG_DATA_HOME/velunora, else ~/.local/share/velunora; the content folder
// the one the build names.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args, const EnvironmentLookup& env);

// $XDG_DATA_HOME/velunora, else ~/.local/share/velunora; empty, with `error`
// set, when neither can be told.
std::string default_data_dir(const EnvironmentLookup& env, std::string& error);

// "http(s)://host[:port]" with an optional trailing slash; gives it back
// without the slash and with a lower-case scheme, or nullopt.
std::optional<std::string> normalise_server(std::string_view url);

std::string usage_text();

}  // namespace platform
