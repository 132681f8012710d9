#include "server_log.h"

#include <cstdio>
#include <mutex>

namespace {

// A line long enough for any request the app makes, short enough that no
// client can flood the log with one.
constexpr size_t kMaxLine = 512;

// Control characters (a forged line break, a terminal escape) as \xNN, so a
// line in the log is always one line the server wrote.
std::string escaped(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (out.size() >= kMaxLine) {
            out += "…";
            break;
        }
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

void log_line(const std::string& line) {
    static std::mutex mutex;
    const std::string text = escaped(line);
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}
