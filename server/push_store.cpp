#include "push_store.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <sqlite3.h>

namespace {

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw std::runtime_error(reason);
    }
}

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("push store: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(handle); }
    void text(int at, const std::string& value) {
        sqlite3_bind_text(handle, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
};

std::string column_text(sqlite3_stmt* s, int at) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
    return text ? text : "";
}

}  // namespace

PushStore::PushStore(const std::filesystem::path& database) {
    if (sqlite3_open(database.c_str(), &db_) != SQLITE_OK) {
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the push store " + database.string() + ": " + reason);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        // As for the registrations: servers setting up one new store at once
        // may be refused at once rather than made to wait.
        for (int attempt = 1;; ++attempt) {
            try {
                migrate();
                break;
            } catch (const std::runtime_error& e) {
                const std::string_view reason = e.what();
                const bool busy = reason.find("locked") != reason.npos || reason.find("busy") != reason.npos;
                if (!busy || attempt == 50) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
            }
        }
    } catch (const std::runtime_error& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot set up the push store " + database.string() + ": " + e.what());
    }
}

PushStore::~PushStore() { sqlite3_close(db_); }

void PushStore::migrate() {
    // The file's journal mode (WAL) and its checkpoints are the registrations'.
    exec(db_,
         "BEGIN IMMEDIATE;"
         "CREATE TABLE IF NOT EXISTS push_subscriptions ("
         " endpoint TEXT PRIMARY KEY, p256dh TEXT NOT NULL, auth TEXT NOT NULL,"
         " days INTEGER NOT NULL, hour INTEGER NOT NULL, minute INTEGER NOT NULL,"
         " utc_offset INTEGER NOT NULL, next_at INTEGER NOT NULL);"
         "CREATE INDEX IF NOT EXISTS push_subscriptions_next ON push_subscriptions (next_at);"
         "COMMIT");
}

bool PushStore::put(const PushSubscription& s, int64_t next_at) {
    std::lock_guard lock(mutex_);
    {
        // A full store still takes a subscription it already holds.
        Statement count(db_, "SELECT COUNT(*) FROM push_subscriptions WHERE endpoint != ?");
        count.text(1, s.endpoint);
        if (sqlite3_step(count.handle) != SQLITE_ROW ||
            static_cast<size_t>(sqlite3_column_int64(count.handle, 0)) >= kMaxRows) {
            return false;
        }
    }
    Statement write(db_,
                    "INSERT INTO push_subscriptions (endpoint, p256dh, auth, days, hour, minute, utc_offset, next_at)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (endpoint) DO UPDATE SET"
                    " p256dh = excluded.p256dh, auth = excluded.auth, days = excluded.days, hour = excluded.hour,"
                    " minute = excluded.minute, utc_offset = excluded.utc_offset, next_at = excluded.next_at");
    write.text(1, s.endpoint);
    write.text(2, s.p256dh);
    write.text(3, s.auth);
    sqlite3_bind_int(write.handle, 4, static_cast<int>(s.times.days));
    sqlite3_bind_int(write.handle, 5, s.times.hour);
    sqlite3_bind_int(write.handle, 6, s.times.minute);
    sqlite3_bind_int(write.handle, 7, s.times.utc_offset_minutes);
    sqlite3_bind_int64(write.handle, 8, next_at);
    return sqlite3_step(write.handle) == SQLITE_DONE;
}

bool PushStore::remove(const std::string& endpoint) {
    std::lock_guard lock(mutex_);
    Statement drop(db_, "DELETE FROM push_subscriptions WHERE endpoint = ?");
    drop.text(1, endpoint);
    return sqlite3_step(drop.handle) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

void PushStore::set_next(const std::string& endpoint, int64_t next_at) {
    std::lock_guard lock(mutex_);
    Statement write(db_, "UPDATE push_subscriptions SET next_at = ? WHERE endpoint = ?");
    sqlite3_bind_int64(write.handle, 1, next_at);
    write.text(2, endpoint);
    sqlite3_step(write.handle);
}

std::vector<PushStore::Row> PushStore::select(const char* sql, int64_t a, int64_t b) const {
    std::lock_guard lock(mutex_);
    Statement query(db_, sql);
    sqlite3_bind_int64(query.handle, 1, a);
    sqlite3_bind_int64(query.handle, 2, b);
    std::vector<Row> rows;
    while (sqlite3_step(query.handle) == SQLITE_ROW) {
        Row r;
        r.subscription.endpoint = column_text(query.handle, 0);
        r.subscription.p256dh = column_text(query.handle, 1);
        r.subscription.auth = column_text(query.handle, 2);
        r.subscription.times.days = static_cast<unsigned>(sqlite3_column_int(query.handle, 3));
        r.subscription.times.hour = sqlite3_column_int(query.handle, 4);
        r.subscription.times.minute = sqlite3_column_int(query.handle, 5);
        r.subscription.times.utc_offset_minutes = sqlite3_column_int(query.handle, 6);
        r.next_at = sqlite3_column_int64(query.handle, 7);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<PushStore::Row> PushStore::due(int64_t now, size_t limit) const {
    return select("SELECT endpoint, p256dh, auth, days, hour, minute, utc_offset, next_at FROM push_subscriptions"
                  " WHERE next_at <= ? ORDER BY next_at LIMIT ?",
                  now, static_cast<int64_t>(limit));
}

std::vector<PushStore::Row> PushStore::all(size_t limit) const {
    return select("SELECT endpoint, p256dh, auth, days, hour, minute, utc_offset, next_at FROM push_subscriptions"
                  " WHERE next_at >= ? ORDER BY next_at LIMIT ?",
                  INT64_MIN, static_cast<int64_t>(limit));
}

std::optional<int64_t> PushStore::earliest() const {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT MIN(next_at) FROM push_subscriptions");
    if (sqlite3_step(query.handle) != SQLITE_ROW || sqlite3_column_type(query.handle, 0) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(query.handle, 0);
}
