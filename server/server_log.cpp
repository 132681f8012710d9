#include "server_log.h"

#include <unistd.h>

#include <cstdio>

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
    // One write per line and no lock: a line is at most a few hundred bytes,
    // which a pipe or a file opened for appending takes whole, so workers
    // logging at once never wait on each other.
    const std::string text = escaped(line) + "\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}
