#pragma once

#include <string>

#include "platform/session_log.h"
#include "platform/sqlite/sqlite_statement.h"

struct sqlite3;

namespace platform {

// The practice sessions as a table of the preference file, shared by the
// desktop and the browser stores. The file's schema version
// (`PRAGMA user_version`) says which tables it has: 0 is a file from before
// the sessions, which migrate() brings forward without touching its
// preferences.
class SessionTable : public SessionLog {
public:
    static constexpr int kSchemaVersion = 1;
    // Brings the file's schema up to kSchemaVersion in one transaction.
    static bool migrate(sqlite3* db);
    // Copies into `into` every session `file` (an SQLite path or URI) still
    // lets itself be read, keeping their order; a damaged file gives what a
    // scan from either end reaches. True when nothing readable was lost.
    static bool copy_from(sqlite3* into, const std::string& file);

    // Works on `db`, already migrated, which the caller owns. Without one
    // (or when its statements cannot be prepared) the sessions are kept in
    // a database in memory, for the run only.
    explicit SessionTable(sqlite3* db);
    ~SessionTable() override;
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;

    bool add(const LoggedSession& session) override;
    SessionTotals totals(int today, int week_start) override;
    std::vector<DayRun> runs() override;
    std::vector<int> days_between(int first, int last) override;
    std::vector<LoggedSession> latest(int count) override;

    // The database worked on: the caller's, or the one in memory.
    sqlite3* database() const { return db_; }
    bool in_memory() const { return own_ != nullptr; }

private:
    bool prepare(sqlite3* db);
    void finalize();

    sqlite3* db_ = nullptr;
    sqlite3* own_ = nullptr;
    SqliteStatement insert_, totals_, runs_, days_, latest_;
};

}  // namespace platform
