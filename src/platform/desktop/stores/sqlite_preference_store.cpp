#include "platform/desktop/stores/sqlite_preference_store.h"
#include "platform/desktop/stores/damaged_file.h"

#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/desktop/stores/table_leaf_scanner.h"
#include "platform/log.h"
#include "platform/sqlite/sqlite_statement.h"
#include "platform/sqlite/sqlite_transaction.h"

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

// `path` as a file: URI, so that query parameters can be given.
std::string file_uri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::string path) : path_(std::move(path)) {
    // Nothing else touches the store until the first call joins the opener.
    opener_ = std::thread([this] { open_and_load(); });
}

void SqlitePreferenceStore::open_and_load() {
    if (open() && load() && check()) {
        // A file the system lets us read only (a read-only folder) opens
        // like any other; its values count, its writes never land.
        if (sqlite3_db_readonly(db_, "main") == 1) keep_read_only("it can only be read");
        return;
    }
    const bool damaged = is_sqlite_damage(error_code_);
    const std::string what = what_failed_, why = error_;
    close();
    values_.clear();
    if (damaged && recover(why)) return;
    if (!damaged && load_read_only()) {
        keep_read_only(what + " failed: " + why);
        return;
    }
    warn("preferences: cannot " + what + " " + path_ + " (" + why + "); settings are kept in memory for this run only");
}

// When the file cannot be set up for writing (a read-only folder; a full
// disk, where not even the WAL's lock file can be made) its values are
// still the user's progress: read them without a lock or a log, and never
// write to the file.
bool SqlitePreferenceStore::load_read_only() {
    for (const char* how : {"?mode=ro", "?immutable=1"}) {
        const std::string uri = file_uri(path_) + how;
        const bool ok = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
                        load() && check();
        close();
        if (ok) return true;
        values_.clear();
    }
    return false;
}

void SqlitePreferenceStore::keep_read_only(const std::string& why) {
    close();
    read_only_ = true;
    warn("preferences: " + path_ + " is read but not written (" + why + "); " + std::to_string(values_.size()) +
         " values read, changes are kept in memory for this run only");
}

bool SqlitePreferenceStore::failed(const char* what, int rc) {
    what_failed_ = what;
    error_code_ = db_ ? sqlite3_extended_errcode(db_) : rc;
    error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return false;
}

// A file SQLite still opens may be damaged where the values' scan does not
// look (its index): writes would then fail for ever.
bool SqlitePreferenceStore::check() {
    std::string verdict;
    {
        SqliteStatement check(db_, "PRAGMA quick_check(1)");
        if (!check) return failed("check", SQLITE_ERROR);
        if (check.step() != SqliteStatement::Step::Row) return failed("check", SQLITE_ERROR);
        verdict = check.column_text(0);
    }
    if (verdict == "ok") return true;
    what_failed_ = "check";
    error_code_ = SQLITE_CORRUPT;
    error_ = verdict;
    return false;
}

// The damaged file (with its log) goes aside under a dated name, for
// whoever wants to look at it; a fresh file takes its place with every
// value that could still be read from it. Where that cannot be done (a
// read-only folder, a full disk) what was read is shown for this run and
// the damaged file stays where the next start finds it again.
bool SqlitePreferenceStore::recover(const std::string& why) {
    std::map<std::string, Value> salvaged = salvage(path_);
    auto read_only_with_salvage = [&](const std::string& reason) {
        close();
        values_ = std::move(salvaged);
        reset_ = true;
        keep_read_only(why + "; " + reason);
        return true;
    };
    const std::string aside = damaged_file_name(path_);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) return read_only_with_salvage("cannot be moved aside: " + ec.message());
    auto move_sides = [&](const std::string& from, const std::string& to) {
        for (const char* side : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (std::filesystem::exists(from + side, ignored)) std::filesystem::rename(from + side, to + side, ignored);
        }
    };
    move_sides(path_, aside);
    if (!open() || !load()) {
        close();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(path_ + side, ignored);
        std::filesystem::rename(aside, path_, ignored);
        move_sides(aside, path_);
        return read_only_with_salvage("no fresh file can be made: " + error_);
    }
    for (auto& [key, value] : salvaged) {
        values_[key] = value;
        pending_.insert(key);
    }
    // The journal too, as far as its table can still be read.
    if (!SessionTable::copy_from(db_, aside))
        warn("preferences: the practice sessions of " + aside + " cannot be read");
    if (!flush_pending()) report_write_failure("write to");
    reset_ = true;
    warn("preferences: " + path_ + " was damaged (" + why + "); kept as " + aside + ", " +
        std::to_string(salvaged.size()) + " values recovered into a fresh one");
    return true;
}

// Every row a read-only scan can still reach: forwards, then backwards,
// since a damaged page stops a scan and the rows past it may be reachable
// from the other end. Then the rows that no path through the tree reaches
// any more (a damaged root, schema page or header) from the leaf pages
// themselves.
std::map<std::string, SqlitePreferenceStore::Value> SqlitePreferenceStore::salvage(const std::string& file) {
    std::map<std::string, Value> found = salvage_tree(file);
    // A key may be on more than one page (a copy not yet overwritten): a
    // replaced row gets a higher rowid than the one it replaced.
    std::map<std::string, std::pair<std::int64_t, Value>> leaves;
    TableLeafScanner::scan(file, [&](std::int64_t rowid, const TableLeafScanner::Record& record) {
        auto row = preference_row(record);
        if (!row || found.count(row->first)) return;
        auto [it, added] = leaves.try_emplace(row->first, rowid, row->second);
        if (!added && rowid > it->second.first) it->second = {rowid, std::move(row->second)};
    });
    for (auto& [key, row] : leaves) found.emplace(key, std::move(row.second));
    return found;
}

// A record of the preference table: the key's text, then exactly one of an
// integer in range and a text.
std::optional<std::pair<std::string, SqlitePreferenceStore::Value>> SqlitePreferenceStore::preference_row(
    const TableLeafScanner::Record& record) {
    using Kind = TableLeafScanner::Field::Kind;
    if (record.size() != 3 || record[0].kind != Kind::Text) return std::nullopt;
    const auto& i = record[1];
    const auto& t = record[2];
    if (i.kind == Kind::Integer && t.kind == Kind::Null) {
        if (i.integer < std::numeric_limits<std::int32_t>::min() || i.integer > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return std::pair<std::string, Value>{record[0].bytes, static_cast<std::int32_t>(i.integer)};
    }
    if (i.kind == Kind::Null && t.kind == Kind::Text) return std::pair<std::string, Value>{record[0].bytes, t.bytes};
    return std::nullopt;
}

std::map<std::string, SqlitePreferenceStore::Value> SqlitePreferenceStore::salvage_tree(const std::string& file) {
    std::map<std::string, Value> found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Lets a file shorter than its header says be read up to its end,
        // instead of refused whole; the connection only reads. The pages
        // past the end then read as zeros: a text that runs into them ends
        // in a zero byte, which no value the app writes does, and is left out.
        sqlite3_exec(db, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        auto cut_short = [](const std::string& t) { return !t.empty() && t.back() == '\0'; };
        for (const char* order : {"", " DESC"}) {
            const std::string sql = std::string(kSelectAll) + " ORDER BY rowid" + order;
            SqliteStatement select(db, sql);
            if (!select) break;
            while (select.step() == SqliteStatement::Step::Row) {
                if (cut_short(select.column_text(0)) ||
                    (select.column_type(2) == SQLITE_TEXT && cut_short(select.column_text(2))))
                    continue;
                read_row(select, found);
            }
        }
    }
    sqlite3_close_v2(db);
    return found;
}

void SqlitePreferenceStore::read_row(const SqliteStatement& select, std::map<std::string, Value>& into) {
    std::string key = select.column_text(0);
    if (select.column_type(1) == SQLITE_INTEGER) {
        std::int64_t v = select.column_int64(1);
        // A value out of range can only come from outside the app: treat it as missing.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            into.emplace(std::move(key), static_cast<std::int32_t>(v));
    } else if (select.column_type(2) == SQLITE_TEXT) {
        into.emplace(std::move(key), select.column_text(2));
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
        warn("preferences: some changes could not be written to " + path_ + " and are lost");
    close();
}

bool SqlitePreferenceStore::open() {
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);  // open() reports the failure

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* what) { return failed(what, rc); };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // WAL with synchronous=FULL: each commit is one append and one fsync of
    // the log, so a value is on disk when set returns. Where WAL is refused
    // the default rollback journal with FULL is just as durable.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK || !SessionTable::migrate(db_))
        return fail("set up");
    upsert_ = SqliteStatement(db_, kUpsert);
    if (!upsert_) return fail("prepare statements for");
    remove_ = SqliteStatement(db_, kRemove);
    if (!remove_) return fail("prepare statements for");
    return true;
}

bool SqlitePreferenceStore::load() {
    SqliteStatement select(db_, kSelectAll);
    if (!select) return failed("read", SQLITE_ERROR);
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) read_row(select, values_);
    if (step != SqliteStatement::Step::Done) return failed("read", SQLITE_ERROR);
    return true;
}

void SqlitePreferenceStore::close() {
    sessions_.reset();  // its statements go before their connection
    upsert_ = SqliteStatement();
    remove_ = SqliteStatement();
    sqlite3_close_v2(db_);  // a null handle is a no-op
    db_ = nullptr;
}

bool SqlitePreferenceStore::write(const std::string& key) {
    auto it = values_.find(key);
    SqliteStatement& stmt = it == values_.end() ? remove_ : upsert_;
    bool bound = stmt.bind(1, key);
    if (bound && it != values_.end()) {
        if (auto* i = std::get_if<std::int32_t>(&it->second))
            bound = stmt.bind(2, std::int64_t{*i}) && stmt.bind(3, nullptr);
        else
            bound = stmt.bind(2, nullptr) && stmt.bind(3, std::get<std::string>(it->second));
    }
    bool done = bound && stmt.step() == SqliteStatement::Step::Done;
    stmt.reset();
    return done;
}

// Writes every pending key in one transaction; on failure the file keeps
// its previous contents and the keys stay pending.
bool SqlitePreferenceStore::flush_pending() {
    if (pending_.empty()) return true;
    SqliteTransaction transaction(db_);
    if (!transaction) return false;
    for (const auto& key : pending_) {
        if (!write(key)) return false;
    }
    if (!transaction.commit()) return false;
    pending_.clear();
    return true;
}

void SqlitePreferenceStore::persist(const std::string& key, const char* what) {
    if (read_only_) {
        pending_.insert(key);
        if (!failing_) {
            failing_ = true;
            warn("preferences: " + path_ + " can only be read; this change and the next are lost at the end of the run");
        }
        return;
    }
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
    warn(std::string("preferences: cannot ") + what + " " + path_ + " (" + sqlite3_errmsg(db_) +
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

PreferenceStatus SqlitePreferenceStore::status() {
    std::lock_guard lock(mutex_);
    ensure_open();
    return {reset_, db_ != nullptr && pending_.empty(), read_only_};
}

SessionTable& SqlitePreferenceStore::sessions() {
    ensure_open();
    if (!sessions_) {
        // A file that is only read still shows its journal: a copy in memory
        // takes this run's sessions.
        sessions_ = std::make_unique<SessionTable>(read_only_ ? nullptr : db_);
        if (db_ && !read_only_ && sessions_->in_memory())
            warn("preferences: the practice sessions cannot be kept in " + path_ + " (" + sqlite3_errmsg(db_) +
                 "); the journal is kept in memory for this run only");
        if (read_only_ && sessions_->in_memory() &&
            !SessionTable::copy_from(sessions_->database(), file_uri(path_) + "?immutable=1"))
            warn("preferences: the practice sessions of " + path_ + " cannot be read");
    }
    return *sessions_;
}

bool SqlitePreferenceStore::add(const LoggedSession& session) {
    std::lock_guard lock(mutex_);
    return sessions().add(session);
}

SessionTotals SqlitePreferenceStore::totals(int today, int week_start) {
    std::lock_guard lock(mutex_);
    return sessions().totals(today, week_start);
}

std::vector<DayRun> SqlitePreferenceStore::runs() {
    std::lock_guard lock(mutex_);
    return sessions().runs();
}

std::vector<int> SqlitePreferenceStore::days_between(int first, int last) {
    std::lock_guard lock(mutex_);
    return sessions().days_between(first, last);
}

std::vector<LoggedSession> SqlitePreferenceStore::latest(int count) {
    std::lock_guard lock(mutex_);
    return sessions().latest(count);
}

bool SqlitePreferenceStore::persistent() const {
    std::lock_guard lock(mutex_);
    // Asking is a first use too.
    const_cast<SqlitePreferenceStore*>(this)->ensure_open();
    return db_ != nullptr;
}

}  // namespace platform
