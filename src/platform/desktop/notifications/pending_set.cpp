/*
 * Stores pending notifications in a SQLite table that two processes can share. Calls that need the
 * file go through open(), which connects on first use, checks the file and either replaces a
 * damaged one through recover() or reports failure, depending on create_. Changes commit one by
 * one unless begin() has opened a transaction, which commit() or close() ends. Whether a batch is
 * open is asked of SQLite, not kept in a flag.
 */
#include "platform/desktop/notifications/pending_set.h"
#include "platform/desktop/stores/damaged_file.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/log.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/sqlite/sqlite_transaction.h"

namespace platform {
namespace {

// Both processes write now and then; a short wait rides over the other's
// transaction.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS pending ("
    " id INTEGER PRIMARY KEY NOT NULL,"
    " fire TEXT NOT NULL,"  // local wall-clock time, format_local()
    " channel TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL,"
    " sound TEXT NOT NULL, large_picture TEXT NOT NULL,"
    " urgency INTEGER NOT NULL, icon_file TEXT NOT NULL, sound_file TEXT NOT NULL, picture_file TEXT NOT NULL)";
// This order is shared by the placeholders in put(), the numbers in bind() and the column indexes
// in list(); a new column must be added to all of them, and to the comparison in
// remove_if_unchanged().
constexpr const char* kColumns =
    "id, fire, channel, title, body, sound, large_picture, urgency, icon_file, sound_file, picture_file";

// Placeholders count from 1, while the columns read in list() count from 0: fire is ?2 here and
// column 1 there.
void bind(SqliteStatement& s, const PendingNotification& p) {
    const Notification& n = p.notification;
    s.bind(1, std::int64_t{n.id});
    s.bind(2, format_local(n.fire));
    s.bind(3, n.channel);
    s.bind(4, n.title);
    s.bind(5, n.text);
    s.bind(6, n.sound);
    s.bind(7, n.large_picture);
    s.bind(8, std::int64_t{p.urgency});
    s.bind(9, p.icon_file);
    s.bind(10, p.sound_file);
    s.bind(11, p.picture_file);
}

}  // namespace

// Zero-padded fields, largest unit first, make text order the same as time order, which the ORDER
// BY in list() relies on.
std::string format_local(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::optional<DateTime> parse_local(const std::string& s) {
    DateTime t;
    int used = 0;
    // %n stores how many characters were read and does not count towards the 6. "2026-03-16
    // 09:00:00" gives 19, its full size; with a "Z" appended the size is 20 and the text is
    // refused.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                    &used) != 6 ||
        std::size_t(used) != s.size() || !t.date().ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 ||
        t.minute < 0 || t.second < 0)
        return std::nullopt;
    return t;
}

std::string PendingSet::path_in(const std::string& data_dir) { return data_dir + "/notifications.db"; }

PendingSet::PendingSet(std::string path, bool create) : path_(std::move(path)), create_(create) {}

PendingSet::~PendingSet() { close(); }

void PendingSet::close() {
    // Has to precede sqlite3_close(), which would roll an open batch back. With no file open both
    // calls do nothing.
    commit();
    sqlite3_close(db_);
    db_ = nullptr;
}

// Returns false in every case, so callers can end with it after || or return.
bool PendingSet::fail(const char* what) {
    log(std::string("notifications: cannot ") + what + " " + path_ + " (" + (db_ ? sqlite3_errmsg(db_) : "no file") + ")");
    return false;
}

bool PendingSet::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool PendingSet::open() {
    if (db_) return true;
    // SQLite usually hands back a handle even when opening fails, so the failure paths below close
    // it too.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | (create_ ? SQLITE_OPEN_CREATE : 0), nullptr);
    std::string why;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // WAL lets the agent read while the app writes; FULL syncs every
        // commit, so a change that returned is on the disk. A bad page the
        // statements would not reach is found by the quick check, before it
        // fails some later write.
        if (exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") && exec(kCreate)) {
            // The check lives in this inner scope so that it is gone before the sqlite3_close()
            // below, which refuses while a statement is unfinalized.
            SqliteStatement check(db_, "PRAGMA quick_check(1)");
            if (check && check.step() == SqliteStatement::Step::Row) {
                if (check.column_text(0) == "ok") {
                    damaged_ = false;
                    broken_ = false;
                    return true;
                }
                why = check.column_text(0);
            }
        }
        // Reached with `why` empty when a statement failed outright. Damage is told by the error
        // code; a busy or unwritable file is not damage and takes the retry path at the end.
        if (why.empty() && is_sqlite_damage(sqlite3_extended_errcode(db_))) why = sqlite3_errmsg(db_);
    }
    if (!why.empty()) {
        sqlite3_close(db_);
        db_ = nullptr;
        if (create_) return recover(why);
        if (!damaged_) log("notifications: " + path_ + " is damaged (" + why + "); the app will replace it");
        damaged_ = true;
        return false;
    }
    // Tried again at the next change (the folder may come back), said once.
    if (!broken_) fail("open");
    // Closed after fail(), which reads its message from the handle. The null db_ makes the next
    // call try again.
    sqlite3_close(db_);
    db_ = nullptr;
    broken_ = true;
    return false;
}

// The damaged file and its journal go aside under a dated name, for whoever
// wants to look at them; a fresh one, marked as lost, takes their place.
bool PendingSet::recover(const std::string& why) {
    const std::string aside = damaged_file_name(path_);
    std::error_code ec;
    // The main file moves first: if that fails, its side files are still in place beside it.
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        warn("notifications: " + path_ + " is damaged (" + why + ") and cannot be moved aside (" + ec.message() + ")");
        damaged_ = broken_ = true;
        return false;
    }
    // A leftover -wal must not stay beside the fresh database, whose journal has the same name.
    // Under the matching new name it still belongs to the damaged copy.
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path_ + side, ignored)) std::filesystem::rename(path_ + side, aside + side, ignored);
    }
    warn("notifications: " + path_ + " was damaged (" + why + "); kept as " + aside + ", a fresh one started");
    if (!open()) return false;
    // user_version is stored in the database file itself, so the mark outlasts this process until
    // clear_lost() resets it.
    if (!exec("PRAGMA user_version = 1")) return fail("write to");
    return true;
}

bool PendingSet::lost() {
    // Opening is what finds the damage, so this call may itself replace the file and then report
    // it lost.
    if (!open()) return false;
    SqliteStatement version(db_, "PRAGMA user_version");
    return version && version.step() == SqliteStatement::Step::Row && version.column_int(0) == 1;
}

void PendingSet::clear_lost() {
    if (open()) exec("PRAGMA user_version = 0");
}

bool PendingSet::begin() {
    if (!open()) return false;
    // IMMEDIATE takes the write lock now, so a busy file shows here and not at the first change of
    // the batch.
    return in_batch() || exec("BEGIN IMMEDIATE") || fail("write to");
}

bool PendingSet::commit() {
    if (!in_batch()) return true;
    if (exec("COMMIT")) return true;
    fail("write to");
    // A failed COMMIT can leave the transaction open. Rolling back drops the batch's changes and
    // lets later ones stand alone again.
    exec("ROLLBACK");
    return false;
}

// SQLite turns autocommit off between BEGIN and the end of the transaction, and back on if an
// error makes it roll back by itself.
bool PendingSet::in_batch() const { return db_ && !sqlite3_get_autocommit(db_); }

bool PendingSet::put(const PendingNotification& n) {
    if (!open()) return false;
    SqliteStatement insert(
        db_, std::string("INSERT OR REPLACE INTO pending (") + kColumns + ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
    if (!insert) return fail("write to");
    bind(insert, n);
    return insert.step() == SqliteStatement::Step::Done || fail("write to");
}

bool PendingSet::remove(int id) {
    if (!open()) return false;
    SqliteStatement remove(db_, "DELETE FROM pending WHERE id = ?1");
    if (!remove) return fail("write to");
    remove.bind(1, std::int64_t{id});
    // Deleting an id that is not there also ends in Done, so it counts as success.
    return remove.step() == SqliteStatement::Step::Done || fail("write to");
}

bool PendingSet::remove_if_unchanged(const PendingNotification& n) {
    if (!open()) return false;
    // If the app moves id 7 from 09:00 to 10:00 while the caller still holds the 09:00 record, no
    // row matches and the new one stays.
    SqliteStatement remove(
        db_,
        "DELETE FROM pending WHERE id = ?1 AND fire = ?2 AND channel = ?3 AND title = ?4 AND body = ?5 AND sound = ?6"
        " AND large_picture = ?7 AND urgency = ?8 AND icon_file = ?9 AND sound_file = ?10 AND picture_file = ?11");
    if (!remove) return fail("write to");
    bind(remove, n);
    if (remove.step() != SqliteStatement::Step::Done) return fail("write to");
    // Either 0 or 1, since id is the primary key. False therefore means changed or gone as well as
    // failed.
    return sqlite3_changes(db_) == 1;
}

std::optional<std::vector<PendingNotification>> PendingSet::list() {
    std::error_code ec;
    // Without create_, a missing file is an empty set, not a read error.
    if (!db_ && !create_ && !std::filesystem::exists(path_, ec)) return std::vector<PendingNotification>{};
    if (!open()) return std::nullopt;
    // The agent is woken by the first write of the app's transaction; taking
    // the write lock waits until that transaction has committed, so what is
    // read is never the state just before a change it was woken for.
    // Inside a batch this reads its own changes.
    std::optional<SqliteTransaction> own;
    if (!in_batch()) {
        own.emplace(db_);
        if (!*own) {
            fail("read");
            return std::nullopt;
        }
    }
    std::vector<PendingNotification> out;
    {
        SqliteStatement select(db_, std::string("SELECT ") + kColumns + " FROM pending ORDER BY fire, id");
        if (!select) {
            fail("read");
            return std::nullopt;
        }
        SqliteStatement::Step step;
        while ((step = select.step()) == SqliteStatement::Step::Row) {
            auto fire = parse_local(select.column_text(1));
            if (!fire) {
                log("notifications: skipping a pending one with an unreadable time: " + select.column_text(1));
                // The unreadable row stays in the file; the others are still returned.
                continue;
            }
            PendingNotification p;
            // The braces follow the member order of Notification, where the time comes after the
            // text, not the column order.
            p.notification = {select.column_int(0), select.column_text(2), select.column_text(3), select.column_text(4),
                              *fire, select.column_text(5), select.column_text(6)};
            p.urgency = select.column_int(7);
            p.icon_file = select.column_text(8);
            p.sound_file = select.column_text(9);
            p.picture_file = select.column_text(10);
            out.push_back(std::move(p));
        }
        // The loop also ends on an error. The rows read so far are dropped, so a partial list is
        // not taken for the whole set.
        if (step != SqliteStatement::Step::Done) {
            fail("read");
            return std::nullopt;
        }
    }
    // Nothing was changed; this ends the transaction and gives up the write lock.
    if (own) own->commit();
    return out;
}

}  // namespace platform
