/*
 * Picks the log file from the command line, a named file before the state folder, and points the
 * logger at it.
 */
#include "platform/desktop/app/log_setup.h"

#include <filesystem>

#include "platform/desktop/app/command_line.h"
#include "platform/log.h"

namespace platform {

std::string start_log(const CommandLine& o) {
    if (o.verbose) set_stderr_level(LogLevel::Info);
    namespace fs = std::filesystem;
    std::string file = o.log_file;
    if (file.empty() && !o.state_dir.empty()) {
        std::error_code ec;
        fs::create_directories(o.state_dir, ec);
        // What counts is whether the folder exists now, not how creating it went; without it there
        // is no log file.
        if (!fs::is_directory(o.state_dir, ec)) return {};
        file = o.state_dir + "/velunora.log";
        // One older file is enough to look back at a run.
        set_log_file(file, kMaxLogBytes);
        return file;
    }
    if (!file.empty()) set_log_file(file);
    return file;
}

}  // namespace platform
