#include "platform/sqlite/session_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>


namespace platform {
namespace {

// `day` is the local calendar day of the end (day_number), so a day's sums
// never depend on the time zone the file is read in later; `ended` is the
// local end as text, for showing. The same end and title twice is one
// session recorded twice.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id INTEGER PRIMARY KEY,"
    " day INTEGER NOT NULL,"
    " ended TEXT NOT NULL,"
    " title TEXT NOT NULL,"
    " seconds INTEGER NOT NULL CHECK (seconds >= 0),"
    " UNIQUE (ended, title));"
    // Covers every sum and the calendar: they read the index alone.
    "CREATE INDEX IF NOT EXISTS sessions_by_day ON sessions (day, seconds)";

constexpr const char* kInsert = "INSERT OR IGNORE INTO sessions (day, ended, title, seconds) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kTotals =
    "SELECT COALESCE(SUM(CASE WHEN day = ?1 THEN seconds END), 0),"
    " COALESCE(SUM(CASE WHEN day BETWEEN ?2 AND ?1 THEN seconds END), 0),"
    " COALESCE(SUM(seconds), 0), COUNT(*) FROM sessions";
// Days minus their rank are equal along a run of consecutive days.
constexpr const char* kRuns =
    "SELECT MIN(day), MAX(day) FROM"
    " (SELECT day, day - ROW_NUMBER() OVER (ORDER BY day) AS run FROM (SELECT DISTINCT day FROM sessions))"
    " GROUP BY run ORDER BY 1";
constexpr const char* kDays = "SELECT DISTINCT day FROM sessions WHERE day BETWEEN ?1 AND ?2 ORDER BY day";
constexpr const char* kLatest = "SELECT title, seconds, ended FROM sessions ORDER BY id DESC LIMIT ?1";

std::string ended_text(const DateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

DateTime parse_ended(const char* text) {
    DateTime t;
    if (text) std::sscanf(text, "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    return t;
}

// Runs a statement to its end and leaves it ready for the next use.
template <typename Row>
bool each_row(sqlite3_stmt* stmt, Row&& row) {
    if (!stmt) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

}  // namespace

bool SessionTable::migrate(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) != SQLITE_OK) return false;
    const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    if (version < 0) return false;
    if (version >= kSchemaVersion) return true;
    const std::string steps = std::string("BEGIN IMMEDIATE;") + kCreate + ";PRAGMA user_version = " +
                              std::to_string(kSchemaVersion) + ";COMMIT";
    if (sqlite3_exec(db, steps.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool SessionTable::copy_from(sqlite3* into, const std::string& file) {
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(file.c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(from);
        return false;
    }
    // As the preferences' salvage reads it: a file shorter than its header
    // says is read up to its end, and a text running into the missing pages
    // (it ends in a zero byte, which no title has) is left out.
    sqlite3_exec(from, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    bool has_table = false;
    sqlite3_stmt* look = nullptr;
    if (sqlite3_prepare_v2(from, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sessions'", -1, &look,
                           nullptr) == SQLITE_OK)
        has_table = sqlite3_step(look) == SQLITE_ROW;
    const bool schema_read = look != nullptr;
    sqlite3_finalize(look);
    struct Row {
        int day, seconds;
        std::string ended, title;
    };
    std::map<sqlite3_int64, Row> rows;
    // Forwards, then backwards: a damaged page stops a scan, and the rows
    // past it may be reachable from the other end.
    for (const char* order : {"", " DESC"}) {
        if (!has_table) break;
        const std::string sql = std::string("SELECT id, day, ended, title, seconds FROM sessions ORDER BY id") + order;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(from, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) break;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const auto* ended = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            const auto* title = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
            if (!ended || !title) continue;
            Row row{sqlite3_column_int(select, 1), sqlite3_column_int(select, 4), ended,
                    std::string(title, size_t(sqlite3_column_bytes(select, 3)))};
            if (!row.title.empty() && row.title.back() == '\0') continue;
            rows.emplace(sqlite3_column_int64(select, 0), std::move(row));
        }
        sqlite3_finalize(select);
    }
    sqlite3_close_v2(from);
    if (rows.empty()) return schema_read;
    // In their first order, in one transaction.
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_exec(into, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(into, kInsert, -1, &insert, nullptr) == SQLITE_OK;
    for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
        sqlite3_bind_int(insert, 1, it->second.day);
        sqlite3_bind_text(insert, 2, it->second.ended.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, it->second.title.data(), int(it->second.title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, it->second.seconds);
        ok = each_row(insert, [](sqlite3_stmt*) {});
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && !sqlite3_get_autocommit(into)) sqlite3_exec(into, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

SessionTable::SessionTable(sqlite3* db) {
    if (db && prepare(db)) return;
    finalize();
    if (sqlite3_open_v2(":memory:", &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK &&
        migrate(own_) && prepare(own_))
        return;
    finalize();
    sqlite3_close_v2(own_);
    own_ = nullptr;
}

bool SessionTable::prepare(sqlite3* db) {
    db_ = db;
    for (auto [sql, stmt] : {std::pair{kInsert, &insert_}, {kTotals, &totals_}, {kRuns, &runs_},
                             {kDays, &days_}, {kLatest, &latest_}})
        if (sqlite3_prepare_v2(db, sql, -1, stmt, nullptr) != SQLITE_OK) return false;
    return true;
}

void SessionTable::finalize() {
    for (sqlite3_stmt** stmt : {&insert_, &totals_, &runs_, &days_, &latest_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    db_ = nullptr;
}

SessionTable::~SessionTable() {
    finalize();
    sqlite3_close_v2(own_);
}

bool SessionTable::add(const LoggedSession& session) {
    if (!insert_) return false;
    const std::string ended = ended_text(session.ended);
    // Bound, never spliced into the statement: the title comes from the server.
    sqlite3_bind_int(insert_, 1, day_number(session.ended));
    sqlite3_bind_text(insert_, 2, ended.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 3, session.title.data(), int(session.title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_, 4, session.seconds < 0 ? 0 : session.seconds);
    const bool done = each_row(insert_, [](sqlite3_stmt*) {});
    return done && sqlite3_changes(db_) > 0;
}

SessionTotals SessionTable::totals(int today, int week_start) {
    SessionTotals t;
    if (!totals_) return t;
    sqlite3_bind_int(totals_, 1, today);
    sqlite3_bind_int(totals_, 2, week_start);
    each_row(totals_, [&](sqlite3_stmt* s) {
        t.today = sqlite3_column_int64(s, 0);
        t.week = sqlite3_column_int64(s, 1);
        t.all = sqlite3_column_int64(s, 2);
        t.sessions = sqlite3_column_int(s, 3);
    });
    return t;
}

std::vector<DayRun> SessionTable::runs() {
    std::vector<DayRun> found;
    each_row(runs_, [&](sqlite3_stmt* s) { found.push_back({sqlite3_column_int(s, 0), sqlite3_column_int(s, 1)}); });
    return found;
}

std::vector<int> SessionTable::days_between(int first, int last) {
    std::vector<int> found;
    if (!days_) return found;
    sqlite3_bind_int(days_, 1, first);
    sqlite3_bind_int(days_, 2, last);
    each_row(days_, [&](sqlite3_stmt* s) { found.push_back(sqlite3_column_int(s, 0)); });
    return found;
}

std::vector<LoggedSession> SessionTable::latest(int count) {
    std::vector<LoggedSession> found;
    if (!latest_) return found;
    sqlite3_bind_int(latest_, 1, count);
    each_row(latest_, [&](sqlite3_stmt* s) {
        const auto* title = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        found.push_back({title ? std::string(title, size_t(sqlite3_column_bytes(s, 0))) : std::string(),
                         sqlite3_column_int(s, 1),
                         parse_ended(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)))});
    });
    return found;
}

}  // namespace platform
