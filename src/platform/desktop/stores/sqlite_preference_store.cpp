#include "platform/desktop/stores/sqlite_preference_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "platform/log.h"

namespace platform {
namespace {

// A failed write waits this long for another process holding the file
// before giving up; preferences are written rarely and from one thread.
constexpr int kBusyTimeoutMs = 500;

// Exactly one of the two value columns is set; which one is the key's kind.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT,"
    " CHECK ((int_value IS NULL) <> (text_value IS NULL)))";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO preferences (key, int_value, text_value) VALUES (?1, ?2, ?3)";
constexpr const char* kRemove = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, int_value, text_value FROM preferences";

bool bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

std::string column_string(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::string path) : path_(std::move(path)) {
    // Nothing else touches the store until the first call joins the opener.
    opener_ = std::thread([this] { open_and_load(); });
}

void SqlitePreferenceStore::open_and_load() {
    if (!open() || !load()) {
        close();
        values_.clear();
    }
}

void SqlitePreferenceStore::ensure_open() {
    if (opened_) return;
    opened_ = true;
    if (opener_.joinable())
        opener_.join();
    else
        open_and_load();
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    std::lock_guard lock(mutex_);
    ensure_open();
    if (db_ && !flush_pending())
        log("preferences: some changes could not be written to " + path_ + " and are lost");
    close();
}

bool SqlitePreferenceStore::open() {
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);  // open() reports the failure

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* what) {
        log(std::string("preferences: cannot ") + what + " " + path_ + " (" +
            (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + "); settings are kept in memory for this run only");
        return false;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // WAL with synchronous=FULL: each commit is one append and one fsync of
    // the log, so a value is on disk when set returns. Where WAL is refused
    // the default rollback journal with FULL is just as durable.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("set up");
    if (sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kRemove, -1, &remove_, nullptr) != SQLITE_OK)
        return fail("prepare statements for");
    return true;
}

bool SqlitePreferenceStore::load() {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr) != SQLITE_OK) {
        log("preferences: cannot read " + path_ + " (" + sqlite3_errmsg(db_) +
            "); settings are kept in memory for this run only");
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key = column_string(select, 0);
        if (sqlite3_column_type(select, 1) == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(select, 1);
            // A value out of range can only come from outside the app: treat it as missing.
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                values_[key] = static_cast<std::int32_t>(v);
        } else if (sqlite3_column_type(select, 2) == SQLITE_TEXT) {
            values_[key] = column_string(select, 2);
        }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        log("preferences: cannot read " + path_ + " (" + sqlite3_errmsg(db_) +
            "); settings are kept in memory for this run only");
        return false;
    }
    return true;
}

void SqlitePreferenceStore::close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    sqlite3_close_v2(db_);  // a null handle is a no-op
    db_ = nullptr;
}

bool SqlitePreferenceStore::write(const std::string& key) {
    auto it = values_.find(key);
    sqlite3_stmt* stmt = it == values_.end() ? remove_ : upsert_;
    bool bound = bind_text(stmt, 1, key);
    if (bound && it != values_.end()) {
        if (auto* i = std::get_if<std::int32_t>(&it->second))
            bound = sqlite3_bind_int(stmt, 2, *i) == SQLITE_OK && sqlite3_bind_null(stmt, 3) == SQLITE_OK;
        else
            bound = sqlite3_bind_null(stmt, 2) == SQLITE_OK && bind_text(stmt, 3, std::get<std::string>(it->second));
    }
    bool done = bound && sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return done;
}

// Writes every pending key in one transaction; on failure the file keeps
// its previous contents and the keys stay pending.
bool SqlitePreferenceStore::flush_pending() {
    if (pending_.empty()) return true;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    for (const auto& key : pending_) {
        if (!write(key)) {
            ok = false;
            break;
        }
    }
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    pending_.clear();
    return true;
}

void SqlitePreferenceStore::persist(const std::string& key, const char* what) {
    if (!db_) return;
    if (write(key)) {
        pending_.erase(key);
    } else {
        pending_.insert(key);
        report_write_failure(what);
    }
}

void SqlitePreferenceStore::report_write_failure(const char* what) {
    if (failing_) return;  // one line per spell of failures, not one per write
    failing_ = true;
    log(std::string("preferences: cannot ") + what + " " + path_ + " (" + sqlite3_errmsg(db_) +
        "); changes are kept in memory and retried on save");
}

std::int32_t SqlitePreferenceStore::get_int(const std::string& key, std::int32_t fallback) {
    std::lock_guard lock(mutex_);
    ensure_open();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

std::string SqlitePreferenceStore::get_string(const std::string& key, const std::string& fallback) {
    std::lock_guard lock(mutex_);
    ensure_open();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

bool SqlitePreferenceStore::has_key(const std::string& key) {
    std::lock_guard lock(mutex_);
    ensure_open();
    return values_.count(key) != 0;
}

void SqlitePreferenceStore::set_int(const std::string& key, std::int32_t value) {
    std::lock_guard lock(mutex_);
    ensure_open();
    values_[key] = value;
    persist(key, "write to");
}

void SqlitePreferenceStore::set_string(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    ensure_open();
    values_[key] = value;
    persist(key, "write to");
}

void SqlitePreferenceStore::delete_key(const std::string& key) {
    std::lock_guard lock(mutex_);
    ensure_open();
    values_.erase(key);
    persist(key, "delete from");
}

void SqlitePreferenceStore::save() {
    std::lock_guard lock(mutex_);
    ensure_open();
    if (!db_) return;
    if (!flush_pending()) {
        report_write_failure("write to");
        return;
    }
    if (failing_) {
        failing_ = false;
        log("preferences: pending changes written to " + path_);
    }
}

bool SqlitePreferenceStore::persistent() const {
    std::lock_guard lock(mutex_);
    // Asking is a first use too.
    const_cast<SqlitePreferenceStore*>(this)->ensure_open();
    return db_ != nullptr;
}

}  // namespace platform
