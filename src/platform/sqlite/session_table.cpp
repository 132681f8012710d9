#include "platform/sqlite/session_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>

#include "platform/sqlite/sqlite_transaction.h"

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

DateTime parse_ended(const std::string& text) {
    DateTime t;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    return t;
}

// Runs a statement to its end and leaves it ready for the next use.
template <typename Row>
bool each_row(SqliteStatement& stmt, Row&& row) {
    if (!stmt) return false;
    SqliteStatement::Step step;
    while ((step = stmt.step()) == SqliteStatement::Step::Row) row(stmt);
    stmt.reset();
    return step == SqliteStatement::Step::Done;
}

}  // namespace

bool SessionTable::migrate(sqlite3* db) {
    int version = -1;
    {
        SqliteStatement version_of(db, "PRAGMA user_version");
        if (version_of && version_of.step() == SqliteStatement::Step::Row) version = version_of.column_int(0);
    }
    if (version < 0) return false;
    if (version >= kSchemaVersion) return true;
    SqliteTransaction transaction(db);
    const std::string bump = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    return transaction && sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && transaction.commit();
}

bool SessionTable::copy_from(sqlite3* into, const std::string& file) {
    struct Row {
        std::int64_t day, seconds;
        std::string ended, title;
    };
    std::map<std::int64_t, Row> rows;
    bool schema_read = false;
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(file.c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        // As the preferences' salvage reads it: a file shorter than its
        // header says is read up to its end, and a text running into the
        // missing pages (it ends in a zero byte, which no title has) is left out.
        sqlite3_exec(from, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        SqliteStatement look(from, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sessions'");
        schema_read = bool(look);
        const bool has_table = look && look.step() == SqliteStatement::Step::Row;
        // Forwards, then backwards: a damaged page stops a scan, and the rows
        // past it may be reachable from the other end.
        for (const char* order : {"", " DESC"}) {
            if (!has_table) break;
            SqliteStatement select(from, std::string("SELECT id, day, ended, title, seconds FROM sessions ORDER BY id") +
                                             order);
            while (select && select.step() == SqliteStatement::Step::Row) {
                Row row{select.column_int64(1), select.column_int64(4), select.column_text(2), select.column_text(3)};
                if (row.ended.empty() || (!row.title.empty() && row.title.back() == '\0')) continue;
                rows.emplace(select.column_int64(0), std::move(row));
            }
        }
    }
    sqlite3_close_v2(from);
    if (rows.empty()) return schema_read;
    // In their first order, in one transaction.
    SqliteTransaction transaction(into);
    SqliteStatement insert(into, kInsert);
    bool ok = transaction && insert;
    for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
        ok = insert.bind(1, it->second.day) && insert.bind(2, it->second.ended) && insert.bind(3, it->second.title) &&
             insert.bind(4, it->second.seconds) && each_row(insert, [](SqliteStatement&) {});
    }
    return ok && transaction.commit();
}

SessionTable::SessionTable(sqlite3* db) {
    if (db && prepare(db)) return;
    finalize();
    if (sqlite3_open_v2(":memory:", &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        migrate(own_) && prepare(own_))
        return;
    finalize();
    sqlite3_close_v2(own_);
    own_ = nullptr;
}

bool SessionTable::prepare(sqlite3* db) {
    db_ = db;
    insert_ = SqliteStatement(db, kInsert);
    totals_ = SqliteStatement(db, kTotals);
    runs_ = SqliteStatement(db, kRuns);
    days_ = SqliteStatement(db, kDays);
    latest_ = SqliteStatement(db, kLatest);
    return insert_ && totals_ && runs_ && days_ && latest_;
}

void SessionTable::finalize() {
    for (SqliteStatement* stmt : {&insert_, &totals_, &runs_, &days_, &latest_}) *stmt = SqliteStatement();
    db_ = nullptr;
}

SessionTable::~SessionTable() {
    finalize();
    sqlite3_close_v2(own_);
}

bool SessionTable::add(const LoggedSession& session) {
    // Bound, never spliced into the statement: the title comes from the server.
    const bool done = insert_ && insert_.bind(1, std::int64_t(day_number(session.ended))) &&
                      insert_.bind(2, ended_text(session.ended)) && insert_.bind(3, session.title) &&
                      insert_.bind(4, std::int64_t(session.seconds < 0 ? 0 : session.seconds)) &&
                      each_row(insert_, [](SqliteStatement&) {});
    if (!done) insert_.reset();
    return done && sqlite3_changes(db_) > 0;
}

SessionTotals SessionTable::totals(int today, int week_start) {
    SessionTotals t;
    if (!totals_ || !totals_.bind(1, std::int64_t(today)) || !totals_.bind(2, std::int64_t(week_start))) return t;
    each_row(totals_, [&](SqliteStatement& s) {
        t.today = s.column_int64(0);
        t.week = s.column_int64(1);
        t.all = s.column_int64(2);
        t.sessions = s.column_int(3);
    });
    return t;
}

std::vector<DayRun> SessionTable::runs() {
    std::vector<DayRun> found;
    each_row(runs_, [&](SqliteStatement& s) { found.push_back({s.column_int(0), s.column_int(1)}); });
    return found;
}

std::vector<int> SessionTable::days_between(int first, int last) {
    std::vector<int> found;
    if (!days_ || !days_.bind(1, std::int64_t(first)) || !days_.bind(2, std::int64_t(last))) return found;
    each_row(days_, [&](SqliteStatement& s) { found.push_back(s.column_int(0)); });
    return found;
}

std::vector<LoggedSession> SessionTable::latest(int count) {
    std::vector<LoggedSession> found;
    if (!latest_ || !latest_.bind(1, std::int64_t(count))) return found;
    each_row(latest_, [&](SqliteStatement& s) {
        found.push_back({s.column_text(0), s.column_int(1), parse_ended(s.column_text(2))});
    });
    return found;
}

}  // namespace platform
