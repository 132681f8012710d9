/*
 * Carries a prepared SQLite statement through its life: prepare, bind, step until Done or Failed,
 * read columns while on a row, reset before the next run. One object owns the handle and a move
 * hands it on, so it is finalised once. error_ is filled only by preparing; later failures show as
 * false or Step::Failed.
 */
#include "platform/sqlite/sqlite_statement.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
    // The length is passed, so `sql` needs no terminating zero; with no tail pointer, anything
    // after the first statement is ignored.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        error_ = "cannot prepare \"" + std::string(sql) + "\": " + (db ? sqlite3_errmsg(db) : "no database");
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), error_(std::move(other.error_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this check a self-move would finalise the handle and then keep it.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool SqliteStatement::bind(int index, std::int64_t value) {
    return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before step().
    return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::bind(int index, std::nullptr_t) { return sqlite3_bind_null(stmt_, index) == SQLITE_OK; }

SqliteStatement::Step SqliteStatement::step() {
    switch (sqlite3_step(stmt_)) {
        case SQLITE_ROW: return Step::Row;
        case SQLITE_DONE: return Step::Done;
        default: return Step::Failed;
    }
}

void SqliteStatement::reset() {
    // Bindings survive sqlite3_reset, hence the separate clear.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t SqliteStatement::column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }

int SqliteStatement::column_int(int column) const { return sqlite3_column_int(stmt_, column); }

std::string SqliteStatement::column_text(int column) const {
    // Text first, then the byte count: fetching the text may convert the value, and the count must
    // match the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

int SqliteStatement::column_type(int column) const { return sqlite3_column_type(stmt_, column); }

}  // namespace platform
