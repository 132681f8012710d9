#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The running program's file; empty when the system cannot tell.
inline std::string program_file() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// What the build puts beside the program (the late module, the reminder
// agent, the launch images); empty when the program's place is unknown.
inline std::string beside_program(std::string_view name) {
    std::string exe = program_file();
    return exe.empty() ? exe : (std::filesystem::path(exe).parent_path() / name).string();
}

}  // namespace platform
