/*
 * Keeps the push subscriptions in an SQLite table and answers which of them are due. put() writes
 * a row with its first next_at, due() and earliest() tell the sender what to send and how long to
 * sleep, and set_next() or remove() settles a row afterwards. The public methods share one
 * connection and take mutex_ for their whole run, so routes and the sender's thread can call them
 * at the same time; select() takes the lock itself and must not be called with it held.
 */
#include "push_store.h"

#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "platform/sqlite/sqlite_statement.h"
#include "platform/sqlite/sqlite_transaction.h"
#include "sqlite_store_file.h"

using platform::SqliteStatement;
using platform::SqliteTransaction;

namespace {

SqliteStatement prepare(sqlite3* db, const char* sql) { return prepare_store_sql(db, sql, "push store"); }

}  // namespace

// As for the registrations, whose file this is too. migrate() works on db_;
// a constructor that throws leaves no object behind.
PushStore::PushStore(const std::filesystem::path& database) {
    db_ = open_store_file(database, "push store", [this](sqlite3* db) {
        db_ = db;
        migrate();
    });
}

PushStore::~PushStore() { sqlite3_close(db_); }

// Runs at every opening, so each statement must bear repeating. IF NOT EXISTS leaves an existing
// table as it is: a column added to this text would not reach a file that already has the table.
void PushStore::migrate() {
    // The file's journal mode (WAL) and its checkpoints are the registrations'.
    SqliteTransaction transaction(db_);
    if (!transaction) throw std::runtime_error(transaction.error());
    exec_store_sql(db_,
         "CREATE TABLE IF NOT EXISTS push_subscriptions ("
         " endpoint TEXT PRIMARY KEY, p256dh TEXT NOT NULL, auth TEXT NOT NULL,"
         " days INTEGER NOT NULL, hour INTEGER NOT NULL, minute INTEGER NOT NULL,"
         " utc_offset INTEGER NOT NULL, next_at INTEGER NOT NULL);"
         "CREATE INDEX IF NOT EXISTS push_subscriptions_next ON push_subscriptions (next_at)");
    if (!transaction.commit()) throw std::runtime_error(transaction.error());
}

bool PushStore::put(const PushSubscription& s, int64_t next_at) {
    std::lock_guard lock(mutex_);
    {
        // A full store still takes a subscription it already holds.
        SqliteStatement count = prepare(db_, "SELECT COUNT(*) FROM push_subscriptions WHERE endpoint != ?");
        // Counts the other rows. With 100000 stored, an endpoint among them counts 99999 and is
        // updated, while a new one counts 100000 and is refused. The lock held through the write
        // keeps two calls from both taking the last place.
        count.bind(1, s.endpoint);
        if (count.step() != SqliteStatement::Step::Row || static_cast<size_t>(count.column_int64(0)) >= kMaxRows) {
            return false;
        }
    }
    // One statement inserts or overwrites, so a browser that subscribes again with new keys or
    // times keeps a single row.
    SqliteStatement write =
        prepare(db_,
                "INSERT INTO push_subscriptions (endpoint, p256dh, auth, days, hour, minute, utc_offset, next_at)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (endpoint) DO UPDATE SET"
                " p256dh = excluded.p256dh, auth = excluded.auth, days = excluded.days, hour = excluded.hour,"
                " minute = excluded.minute, utc_offset = excluded.utc_offset, next_at = excluded.next_at");
    write.bind(1, s.endpoint);
    write.bind(2, s.p256dh);
    write.bind(3, s.auth);
    write.bind(4, static_cast<int64_t>(s.times.days));
    write.bind(5, static_cast<int64_t>(s.times.hour));
    write.bind(6, static_cast<int64_t>(s.times.minute));
    write.bind(7, static_cast<int64_t>(s.times.utc_offset_minutes));
    write.bind(8, next_at);
    return write.step() == SqliteStatement::Step::Done;
}

bool PushStore::remove(const std::string& endpoint) {
    std::lock_guard lock(mutex_);
    SqliteStatement drop = prepare(db_, "DELETE FROM push_subscriptions WHERE endpoint = ?");
    drop.bind(1, endpoint);
    // sqlite3_changes() speaks of the connection's latest write, so it has to be read before the
    // lock is released.
    return drop.step() == SqliteStatement::Step::Done && sqlite3_changes(db_) > 0;
}

// An update and not an upsert: if the row was deleted while its push was under way, this matches
// nothing and does not bring it back.
void PushStore::set_next(const std::string& endpoint, int64_t next_at) {
    std::lock_guard lock(mutex_);
    SqliteStatement write = prepare(db_, "UPDATE push_subscriptions SET next_at = ? WHERE endpoint = ?");
    write.bind(1, next_at);
    write.bind(2, endpoint);
    write.step();
}

// Shared by due() and all(). The SQL must take two integers and return the eight columns in the
// order read here, as they are fetched by position.
std::vector<PushStore::Row> PushStore::select(const char* sql, int64_t a, int64_t b) const {
    std::lock_guard lock(mutex_);
    SqliteStatement query = prepare(db_, sql);
    query.bind(1, a);
    query.bind(2, b);
    std::vector<Row> rows;
    while (query.step() == SqliteStatement::Step::Row) {
        Row r;
        r.subscription.endpoint = query.column_text(0);
        r.subscription.p256dh = query.column_text(1);
        r.subscription.auth = query.column_text(2);
        r.subscription.times.days = static_cast<unsigned>(query.column_int(3));
        r.subscription.times.hour = query.column_int(4);
        r.subscription.times.minute = query.column_int(5);
        r.subscription.times.utc_offset_minutes = query.column_int(6);
        r.next_at = query.column_int64(7);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Returns copies, so the sender can work through them without holding the lock during its
// requests.
std::vector<PushStore::Row> PushStore::due(int64_t now, size_t limit) const {
    return select("SELECT endpoint, p256dh, auth, days, hour, minute, utc_offset, next_at FROM push_subscriptions"
                  " WHERE next_at <= ? ORDER BY next_at LIMIT ?",
                  now, static_cast<int64_t>(limit));
}

std::vector<PushStore::Row> PushStore::all(size_t limit) const {
    // The lower bound INT64_MIN lets every row through; it is there to fill the first of
    // select()'s two parameters.
    return select("SELECT endpoint, p256dh, auth, days, hour, minute, utc_offset, next_at FROM push_subscriptions"
                  " WHERE next_at >= ? ORDER BY next_at LIMIT ?",
                  INT64_MIN, static_cast<int64_t>(limit));
}

std::optional<int64_t> PushStore::earliest() const {
    std::lock_guard lock(mutex_);
    SqliteStatement query = prepare(db_, "SELECT MIN(next_at) FROM push_subscriptions");
    // MIN over an empty table gives one row holding NULL, not zero rows. Read as a number it would
    // be 0, a time long past, and the sender would wake every second for nothing.
    if (query.step() != SqliteStatement::Step::Row || query.column_type(0) == SQLITE_NULL) {
        return std::nullopt;
    }
    return query.column_int64(0);
}
