#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// One prepared SQLite statement, finalised when it goes. Outside input is
// bound by index, never spliced into the text.
class SqliteStatement {
public:
    enum class Step { Row, Done, Failed };

    SqliteStatement() = default;
    // Prepares `sql` on `db`; when that fails the statement is empty and
    // error() says why, naming the statement.
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    const std::string& error() const { return error_; }

    // Parameters count from 1, as in the statement's ?1, ?2...; each
    // returns false when the value could not be bound.
    bool bind(int index, std::int64_t value);
    bool bind(int index, std::string_view text);
    bool bind(int index, std::nullptr_t);

    Step step();
    // Ready to run again, its parameters cleared.
    void reset();

    // Columns count from 0. A NULL reads as 0 or as an empty text.
    std::int64_t column_int64(int column) const;
    int column_int(int column) const;
    std::string column_text(int column) const;
    // SQLITE_INTEGER, SQLITE_TEXT, SQLITE_NULL...
    int column_type(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

}  // namespace platform
