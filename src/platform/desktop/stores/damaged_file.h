#pragma once

#include <string>

namespace platform {

// An SQLite result that says the file itself is damaged (not a database, a
// bad page), as opposed to a busy or full disk.
bool is_sqlite_damage(int code);

// A name beside `path` for its damaged file, dated, that no file has yet:
// where the preference store and the pending reminders keep a damaged file.
std::string damaged_file_name(const std::string& path);

}  // namespace platform
