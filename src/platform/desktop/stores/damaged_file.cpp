/*
 * Tells SQLite damage from other errors and picks an unused name for setting a damaged file aside.
 */
#include "platform/desktop/stores/damaged_file.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>

namespace platform {

bool is_sqlite_damage(int code) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX, 779, becomes 11,
    // SQLITE_CORRUPT.
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

std::string damaged_file_name(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    // A second file within the same second gets "-2", the next "-3".
    for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace platform
