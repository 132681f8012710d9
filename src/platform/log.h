#pragma once

#include <string>

namespace platform {

// The diagnostic log: one plain line per call, time-stamped, to standard
// error and, when set, to a file as well.
void log(const std::string& line);
void set_log_file(const std::string& path);
// Lines are also handed to this sink when set (tests read the log).
void set_log_sink(void (*sink)(const std::string&));

}  // namespace platform
