#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The diagnostic log: one plain line per call, time-stamped, to standard
// error and, when set, to a file as well. Lines go through printable_line,
// so what a server sent can neither forge a line nor flood the log.
void log(const std::string& line);
// At most kMaxLogLine bytes of `line` (cut between characters, the rest
// counted), with control characters, the backslash and bytes that are not
// UTF-8 written as escapes (\n, \\, \x1b).
inline constexpr std::size_t kMaxLogLine = 1000;
std::string printable_line(std::string_view line);
void set_log_file(const std::string& path);
// Lines are also handed to this sink when set (tests read the log).
void set_log_sink(void (*sink)(const std::string&));

}  // namespace platform
