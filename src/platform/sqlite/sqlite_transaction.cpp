/*
 * Begins a write transaction on construction and ends it through commit() or the destructor, with
 * open_ telling whether anything is left to end.
 */
#include "platform/sqlite/sqlite_transaction.h"

#include <sqlite3.h>

namespace platform {

SqliteTransaction::SqliteTransaction(sqlite3* db) : db_(db) {
    open_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!open_) error_ = db_ ? sqlite3_errmsg(db_) : "no database";
}

SqliteTransaction::~SqliteTransaction() {
    if (open_) rollback();
}

bool SqliteTransaction::commit() {
    if (!open_) return false;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        open_ = false;
        return true;
    }
    // Copied before rollback(), whose ROLLBACK would replace the connection's message.
    error_ = sqlite3_errmsg(db_);
    rollback();
    return false;
}

// A failed statement may already have ended the transaction itself.
void SqliteTransaction::rollback() {
    // Cleared first, so the destructor does not roll back a second time.
    open_ = false;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace platform
