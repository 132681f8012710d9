/*
 * Writes log lines to standard error, a file and a sink, with one mutex over the shared settings,
 * the open stream and its running size. log() escapes and caps the text, stamps it, then hands it
 * to the outputs in turn. The file is rotated from two places, set_log_file() and log(), both
 * through open_log_file(), which expects the lock to be held and the stream closed.
 */
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace platform {
namespace {

std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}
std::ofstream& log_file() {
    static std::ofstream f;
    return f;
}
std::string g_path;
std::uint64_t g_rotate_at = 0;
std::uint64_t g_size = 0;
void (*g_sink)(const std::string&) = nullptr;
LogLevel g_stderr_level = LogLevel::Warning;

std::string stamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

// Length of the UTF-8 sequence at s[i], 0 when none starts there.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xc3 >> 5 is 6, so two bytes. 0xc0 and 0xc1 could only
    // encode ASCII the long way, and leads above 0xf4 lie past the last Unicode character.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 && c >= 0xc2 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e && c <= 0xf4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    return n;
}

// Under the lock. The file in use becomes the older one when it is past its
// size; what it holds is never cut.
void open_log_file() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::uintmax_t size = fs::file_size(g_path, ec);
    // A file that does not exist yet counts as empty.
    if (ec) size = 0;
    if (g_rotate_at && size > g_rotate_at) {
        fs::rename(g_path, g_path + ".1", ec);
        // If the rename fails, the size stays and lines go on being appended to the same file.
        if (!ec) size = 0;
    }
    log_file().open(g_path, std::ios::app);
    g_size = size;
}

}  // namespace

std::string printable_line(std::string_view line) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(line.size(), kMaxLogLine) + 16);
    std::size_t i = 0;
    while (i < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        std::string piece;
        std::size_t n = utf8_length(line, i);
        if (c == '\\') {
            piece = "\\\\";
        } else if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (n == 0 || c < 0x20 || c == 0x7f) {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            // One byte is consumed, so reading picks up again right after a broken sequence.
            n = 1;
        } else {
            piece.assign(line.substr(i, n));
        }
        // A piece goes in whole or not at all, so an escape or character is not split at the cap.
        if (out.size() + piece.size() > kMaxLogLine) break;
        out += piece;
        i += n;
    }
    // 1200 plain letters give the first 1000 and "… (+200 bytes)"; the count is of input bytes,
    // before escaping.
    if (i < line.size()) out += "… (+" + std::to_string(line.size() - i) + " bytes)";
    return out;
}

void log(const std::string& line) { log(LogLevel::Info, line); }

void log(LogLevel level, const std::string& raw) {
    const std::string line = printable_line(raw);
    std::lock_guard lock(log_mutex());
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::string full = stamp() + " " + tag + line + "\n";
    // Relies on LogLevel being declared from mildest to gravest.
    if (level >= g_stderr_level) std::fputs(full.c_str(), stderr);
    if (log_file().is_open()) {
        log_file() << full << std::flush;
        g_size += full.size();
        if (g_rotate_at && g_size > g_rotate_at) {
            log_file().close();
            open_log_file();
        }
    }
    // The sink gets the line without stamp or tag and runs under the lock, so it must not log.
    if (g_sink) g_sink(line);
}

void set_stderr_level(LogLevel level) {
    std::lock_guard lock(log_mutex());
    g_stderr_level = level;
}

void set_log_file(const std::string& path, std::uint64_t rotate_at) {
    std::lock_guard lock(log_mutex());
    log_file().close();
    g_path = path;
    g_rotate_at = rotate_at;
    if (!path.empty()) open_log_file();
}

void set_log_sink(void (*sink)(const std::string&)) {
    std::lock_guard lock(log_mutex());
    g_sink = sink;
}

}  // namespace platform
