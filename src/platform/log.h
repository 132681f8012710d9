#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// The diagnostic log: one plain line per call, time-stamped, to the log file
// when one is set and, from the stderr level up, to standard error. Lines go
// through printable_line, so what a server sent can neither forge a line nor
// flood the log.
void log(const std::string& line);
void log(LogLevel level, const std::string& line);
// Something failed that the app works around (a missing picture, a failed
// request, no keyring).
inline void warn(const std::string& line) { log(LogLevel::Warning, line); }
// At most kMaxLogLine bytes of `line` (cut between characters, the rest
// counted), with control characters, the backslash and bytes that are not
// UTF-8 written as escapes (\n, \\, \x1b).
inline constexpr std::size_t kMaxLogLine = 1000;
std::string printable_line(std::string_view line);
// Lines are appended to `path`. With `rotate_at`, a file past that many
// bytes (at the start, or as the run writes) becomes `path`.1, replacing
// the one there, and a new file begins: one run's log never grows unbounded.
void set_log_file(const std::string& path, std::uint64_t rotate_at = 0);
// The lowest level that also goes to standard error; Warning by default.
void set_stderr_level(LogLevel level);
// Lines are also handed to this sink when set (tests read the log).
void set_log_sink(void (*sink)(const std::string&));

}  // namespace platform
