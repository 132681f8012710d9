/*
 * Opens SQLite files and turns SQLite's failures into std::runtime_error carrying its message.
 * open_store_file decides whether to retry from the text that set_up throws, so set_up must pass
 * SQLite's wording on, as exec_store_sql does.
 */
#include "sqlite_store_file.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <sqlite3.h>

sqlite3* open_store_file(const std::filesystem::path& database, std::string_view store,
                         const std::function<void(sqlite3*)>& set_up) {
    const std::string name(store);
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed; it is null only when SQLite could not allocate it.
        const std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open the " + name + " " + database.string() + ": " + reason);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        for (int attempt = 1;; ++attempt) {
            try {
                set_up(db);
                break;
            } catch (const std::runtime_error& e) {
                // The failed step's own code is gone with its rollback: its text says it.
                const std::string_view reason = e.what();
                const bool busy = reason.find("locked") != reason.npos || reason.find("busy") != reason.npos;
                if (!busy || attempt == 50) throw;
                // The wait grows from 20 ms to 980 ms, about 24.5 s in all, before attempt 50
                // rethrows. set_up starts over on the same handle each time, so it must be
                // repeatable.
                std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
            }
        }
    } catch (const std::runtime_error& e) {
        sqlite3_close(db);
        throw std::runtime_error("cannot set up the " + name + " " + database.string() + ": " + e.what());
    }
    return db;
}

void exec_store_sql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before sqlite3_free releases the text.
        const std::string reason = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(reason);
    }
}

platform::SqliteStatement prepare_store_sql(sqlite3* db, const char* sql, std::string_view store) {
    platform::SqliteStatement statement(db, sql);
    if (!statement) throw std::runtime_error(std::string(store) + ": " + sqlite3_errmsg(db));
    return statement;
}
