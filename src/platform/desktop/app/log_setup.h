#pragma once

#include <string>

namespace platform {

struct CommandLine;

// Where the run's diagnostic log goes: the file that --log names, else
// velunora.log in the state folder (moved to velunora.log.1 once it passes
// kMaxLogBytes, at the start or while the app runs); standard error shows warnings and errors,
// or everything with --verbose. Returns the file, empty when there is none.
std::string start_log(const CommandLine& options);

inline constexpr long kMaxLogBytes = 1 << 20;

}  // namespace platform
