/*
 * Answers preference reads from a map in memory and writes each change through to a SQLite table
 * at once. write() and add() mark the store dirty, and flush() then calls sync_data_folder() once
 * for however many changes came before it. If the database cannot be opened, db_ stays null:
 * preferences live in the map alone and the session table is made without a database.
 */
#include "platform/web/web_preference_store.h"

#include <sqlite3.h>

#include "platform/log.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/web/data_sync.h"

namespace platform {
namespace {

// A row fills one of the two value columns and leaves the other NULL; that is how the type of a
// value is kept.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO preferences (key, int_value, text_value) VALUES (?1, ?2, ?3)";
constexpr const char* kRemove = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, int_value, text_value FROM preferences";

}  // namespace

WebPreferenceStore::WebPreferenceStore(std::string path) : path_(std::move(path)) {
    // The chain stops at the first step that fails, so the later steps run only on a database that
    // is open.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK || !SessionTable::migrate(db_)) {
        warn("preferences: cannot open " + path_ + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : "") +
             "; kept for this session only");
        // A failed open can still leave a handle that has to be closed, and closing null does
        // nothing. The warning above reads its message from the handle, so it comes first.
        sqlite3_close(db_);
        db_ = nullptr;
        failed_ = true;
        sessions_ = std::make_unique<SessionTable>(nullptr);
        return;
    }
    sessions_ = std::make_unique<SessionTable>(db_);
    SqliteStatement select(db_, kSelectAll);
    while (select && select.step() == SqliteStatement::Step::Row) {
        std::string key = select.column_text(0);
        // Only NULL counts as no text: an empty string is loaded as a string, not as the number 0.
        if (select.column_type(2) != SQLITE_NULL)
            values_[key] = select.column_text(2);
        else
            values_[key] = std::int32_t(select.column_int(1));
    }
}

WebPreferenceStore::~WebPreferenceStore() {
    flush();
    // The session table was given this database handle, so it goes before the handle is closed.
    sessions_.reset();
    sqlite3_close(db_);
}

// A null value deletes the key's row; any other replaces the row whole, so a key that changes type
// keeps nothing of the old one.
void WebPreferenceStore::write(const std::string& key, const Value* value) {
    if (!db_) return;
    SqliteStatement stmt(db_, value ? kUpsert : kRemove);
    if (!stmt) {
        failed_ = true;
        return;
    }
    stmt.bind(1, key);
    if (value) {
        if (const auto* i = std::get_if<std::int32_t>(value)) {
            stmt.bind(2, std::int64_t{*i});
            stmt.bind(3, nullptr);
        } else {
            stmt.bind(2, nullptr);
            stmt.bind(3, std::get<std::string>(*value));
        }
    }
    if (stmt.step() != SqliteStatement::Step::Done) {
        // Logged only if nothing failed before. failed_ is not reset, so status() reports the
        // failure from then on.
        if (!failed_) warn("preferences: a write failed: " + std::string(sqlite3_errmsg(db_)));
        failed_ = true;
    }
    dirty_ = true;
}

std::int32_t WebPreferenceStore::get_int(const std::string& key, std::int32_t fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Types are not converted: a key holding the text "7" gives the fallback here, as a number
    // does in get_string().
    const auto* i = std::get_if<std::int32_t>(&it->second);
    return i ? *i : fallback;
}

std::string WebPreferenceStore::get_string(const std::string& key, const std::string& fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : fallback;
}

void WebPreferenceStore::set_int(const std::string& key, std::int32_t value) {
    // The reference points into the map, so write() stores the very value that later reads will
    // see.
    Value& v = values_[key] = value;
    write(key, &v);
}

void WebPreferenceStore::set_string(const std::string& key, const std::string& value) {
    Value& v = values_[key] = value;
    write(key, &v);
}

bool WebPreferenceStore::has_key(const std::string& key) { return values_.count(key) != 0; }

void WebPreferenceStore::delete_key(const std::string& key) {
    // An unknown key leaves the database alone and the store not dirty.
    if (values_.erase(key)) write(key, nullptr);
}

void WebPreferenceStore::save() { flush(); }

void WebPreferenceStore::flush() {
    if (!dirty_) return;
    // A change made after this point sets the flag again and goes with the next flush.
    dirty_ = false;
    sync_data_folder();
}

bool WebPreferenceStore::add(const LoggedSession& session) {
    const bool added = sessions_->add(session);
    // The next flush hands the file to IndexedDB.
    if (added && !sessions_->in_memory()) dirty_ = true;
    return added;
}

PreferenceStatus WebPreferenceStore::status() { return {false, !failed_}; }

}  // namespace platform
