#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/sqlite/sqlite_statement.h"

struct sqlite3;

// Opens one of the server's SQLite store files and runs its set-up on it,
// trying the set-up again while SQLite refuses at once ("locked", "busy"):
// servers setting up the same new file at the same moment may be refused
// rather than made to wait (turning a fresh file to WAL is such a lock).
// Returns the open handle; otherwise it is closed and the error thrown names
// `store` and the file.
sqlite3* open_store_file(const std::filesystem::path& database, std::string_view store,
                         const std::function<void(sqlite3*)>& set_up);

// Runs statements that answer nothing; throws SQLite's reason (a transaction
// open around them is rolled back by its guard).
void exec_store_sql(sqlite3* db, const char* sql);

// One of `store`'s statements; throws "<store>: <reason>" when SQLite cannot
// make it (a client may see the reason, never the statement).
platform::SqliteStatement prepare_store_sql(sqlite3* db, const char* sql, std::string_view store);
