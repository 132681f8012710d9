#include "platform/web/web_preference_store.h"

#include <sqlite3.h>

#include "platform/log.h"
#include "platform/web/data_sync.h"

namespace platform {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT)";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO preferences (key, int_value, text_value) VALUES (?1, ?2, ?3)";
constexpr const char* kRemove = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, int_value, text_value FROM preferences";

}  // namespace

WebPreferenceStore::WebPreferenceStore(std::string path) : path_(std::move(path)) {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK || !SessionTable::migrate(db_)) {
        warn("preferences: cannot open " + path_ + (db_ ? std::string(": ") + sqlite3_errmsg(db_) : "") +
             "; kept for this session only");
        sqlite3_close(db_);
        db_ = nullptr;
        failed_ = true;
        sessions_ = std::make_unique<SessionTable>(nullptr);
        return;
    }
    sessions_ = std::make_unique<SessionTable>(db_);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, kSelectAll, -1, &stmt, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (sqlite3_column_type(stmt, 2) != SQLITE_NULL)
            values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)),
                                       size_t(sqlite3_column_bytes(stmt, 2)));
        else
            values_[key] = std::int32_t(sqlite3_column_int(stmt, 1));
    }
    sqlite3_finalize(stmt);
}

WebPreferenceStore::~WebPreferenceStore() {
    flush();
    sessions_.reset();
    sqlite3_close(db_);
}

void WebPreferenceStore::write(const std::string& key, const Value* value) {
    if (!db_) return;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, value ? kUpsert : kRemove, -1, &stmt, nullptr) != SQLITE_OK) {
        failed_ = true;
        return;
    }
    // Bound, never spliced into the statement.
    sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (value) {
        if (const auto* i = std::get_if<std::int32_t>(value)) {
            sqlite3_bind_int(stmt, 2, *i);
            sqlite3_bind_null(stmt, 3);
        } else {
            const auto& s = std::get<std::string>(*value);
            sqlite3_bind_null(stmt, 2);
            sqlite3_bind_text(stmt, 3, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        if (!failed_) warn("preferences: a write failed: " + std::string(sqlite3_errmsg(db_)));
        failed_ = true;
    }
    sqlite3_finalize(stmt);
    dirty_ = true;
}

std::int32_t WebPreferenceStore::get_int(const std::string& key, std::int32_t fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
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
    Value& v = values_[key] = value;
    write(key, &v);
}

void WebPreferenceStore::set_string(const std::string& key, const std::string& value) {
    Value& v = values_[key] = value;
    write(key, &v);
}

bool WebPreferenceStore::has_key(const std::string& key) { return values_.count(key) != 0; }

void WebPreferenceStore::delete_key(const std::string& key) {
    if (values_.erase(key)) write(key, nullptr);
}

void WebPreferenceStore::save() { flush(); }

void WebPreferenceStore::flush() {
    if (!dirty_) return;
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
