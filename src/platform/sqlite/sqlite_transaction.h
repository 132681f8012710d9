#pragma once

#include <string>

struct sqlite3;

namespace platform {

// One write transaction (BEGIN IMMEDIATE, so a writer waits for the lock at
// the start instead of failing halfway), rolled back when it goes without
// commit(): every early return leaves the file as it was.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // False when the transaction could not be begun; error() says why.
    explicit operator bool() const { return open_; }
    const std::string& error() const { return error_; }

    // False (and rolled back) when the commit fails.
    bool commit();

private:
    void rollback();

    sqlite3* db_;
    bool open_ = false;
    std::string error_;
};

}  // namespace platform
