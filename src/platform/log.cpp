#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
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
void (*g_sink)(const std::string&) = nullptr;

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

}  // namespace

void log(const std::string& line) {
    std::lock_guard lock(log_mutex());
    std::string full = stamp() + " " + line + "\n";
    std::fputs(full.c_str(), stderr);
    if (log_file().is_open()) log_file() << full << std::flush;
    if (g_sink) g_sink(line);
}

void set_log_file(const std::string& path) {
    std::lock_guard lock(log_mutex());
    log_file().close();
    if (!path.empty()) log_file().open(path, std::ios::app);
}

void set_log_sink(void (*sink)(const std::string&)) {
    std::lock_guard lock(log_mutex());
    g_sink = sink;
}

}  // namespace platform
