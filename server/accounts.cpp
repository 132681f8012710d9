/*
 * Stores sign-in registrations in an SQLite table and reads bearer tokens from request headers.
 * Opening the store creates or upgrades the table, then loads the row count and the highest `seen`
 * number into memory. A registration is validated without the lock, then written under it by
 * store(), which moves those two counters only after its commit. The same mutex covers the logout
 * count and the listing, so request threads can share one object. The header and masking functions
 * at the end touch none of this state.
 */
#include "accounts.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <stdexcept>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <httplib.h>

#include "platform/sqlite/sqlite_statement.h"
#include "platform/sqlite/sqlite_transaction.h"
#include "sqlite_store_file.h"

using json = nlohmann::ordered_json;
using platform::SqliteStatement;
using platform::SqliteTransaction;

namespace {

// Far above what the app sends; a field longer than this is refused, not cut.
constexpr size_t kMaxVersion = 64;
constexpr size_t kMaxDevice = 512;
constexpr size_t kMaxToken = 4096;

SqliteStatement prepare(sqlite3* db, const char* sql) { return prepare_store_sql(db, sql, "registrations store"); }

}  // namespace

// The cap is raised to at least 1: with 0, the eviction in store() would delete the very row it
// had just written.
Accounts::Accounts(const std::filesystem::path& database, size_t max_rows) : max_rows_(std::max<size_t>(1, max_rows)) {
    std::error_code ec;
    // The error code keeps a failure here from throwing; a bare file name, for example, has an
    // empty parent path and needs no directory. A directory that is really absent shows up when
    // the file is opened.
    std::filesystem::create_directories(database.parent_path(), ec);
    // migrate() works on db_; a constructor that throws leaves no object behind.
    db_ = open_store_file(database, "registrations store", [this](sqlite3* db) {
        db_ = db;
        migrate();
    });
}

void Accounts::migrate() {
    // The write-ahead log is checkpointed and cut back often, so that a flood
    // of registrations never leaves a large file behind the rows.
    exec_store_sql(db_,
         "PRAGMA journal_mode=WAL;"
         "PRAGMA wal_autocheckpoint=256;"
         "PRAGMA journal_size_limit=1048576;"
         "CREATE TABLE IF NOT EXISTS registrations ("
         " user_id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " appversion TEXT NOT NULL, app_id INTEGER NOT NULL, tokendevice TEXT NOT NULL,"
         " seen INTEGER NOT NULL DEFAULT 0)");
    // Several servers may open one store at once (the tests start many): the
    // look at its columns and the change it leads to are one write
    // transaction, so a second server waits and then finds the change made.
    {
        SqliteTransaction transaction(db_);
        if (!transaction) throw std::runtime_error(transaction.error());
        bool has_seen = false;
        {
            // This yields one row if the column exists and none otherwise. A table just created
            // above already has it, so a new store skips the upgrade.
            SqliteStatement columns = prepare(db_, "SELECT 1 FROM pragma_table_info('registrations') WHERE name = 'seen'");
            has_seen = columns.step() == SqliteStatement::Step::Row;
        }
        // Ids grow with each insert, so they can stand in for the order of registration. If device
        // A had rows 1 and 3 and device B row 2, rows 2 and 3 stay, with `seen` 2 and 3.
        if (!has_seen) {
            // Stores of earlier versions kept a row per registration: the
            // latest of each device stays.
            exec_store_sql(db_,
                 "ALTER TABLE registrations ADD COLUMN seen INTEGER NOT NULL DEFAULT 0;"
                 "UPDATE registrations SET seen = user_id;"
                 "DELETE FROM registrations WHERE user_id NOT IN"
                 " (SELECT MAX(user_id) FROM registrations GROUP BY tokendevice)");
        }
        // The unique index has to come after the clean-up, since creating it fails while a device
        // still has two rows. The second index needs the column added above.
        exec_store_sql(db_,
             "CREATE UNIQUE INDEX IF NOT EXISTS registrations_device ON registrations (tokendevice);"
             "CREATE INDEX IF NOT EXISTS registrations_seen ON registrations (seen)");
        if (!transaction.commit()) throw std::runtime_error(transaction.error());
    }
    // MAX over an empty table is NULL, hence the COALESCE to 0. Rows above the cap are not dropped
    // here; the next registration does that.
    SqliteStatement counts = prepare(db_, "SELECT COUNT(*), COALESCE(MAX(seen), 0) FROM registrations");
    if (counts.step() == SqliteStatement::Step::Row) {
        rows_ = static_cast<size_t>(counts.column_int64(0));
        seen_ = counts.column_int64(1);
    }
}

Accounts::~Accounts() { sqlite3_close(db_); }

// Checks run in a fixed order and the first failure decides `error`. A storage failure is reported
// the same way as a malformed body, with no exception for a runtime_error. On success the result
// carries the user id that store() filled in.
std::optional<Accounts::Registration> Accounts::register_player(const std::string& body, std::string& error) {
    // With exceptions off, invalid JSON gives a discarded value, which is not an object either, so
    // both cases end in the same refusal.
    const json data = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!data.is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
    // The pointer returned refers into `data`, so it is good only while `data` lives. Lengths are
    // counted in UTF-8 bytes: an "é" takes two.
    auto text_member = [&](const char* name, size_t longest) -> const json* {
        auto it = data.find(name);
        if (it == data.end() || !it->is_string()) {
            error = std::string("\"") + name + "\" is missing or not a string";
            return nullptr;
        }
        if (it->get_ref<const std::string&>().size() > longest) {
            error = std::string("\"") + name + "\" is longer than " + std::to_string(longest) + " bytes";
            return nullptr;
        }
        return &*it;
    };
    const json* version = text_member("appversion", kMaxVersion);
    if (!version) return std::nullopt;
    const json* device = text_member("tokendevice", kMaxDevice);
    if (!device) return std::nullopt;
    const json* token = text_member("accesstoken", kMaxToken);
    if (!token) return std::nullopt;
    if (token->get_ref<const std::string&>().empty()) {
        error = "\"accesstoken\" is empty";
        return std::nullopt;
    }
    // The device is what a registration is kept by.
    if (device->get_ref<const std::string&>().empty()) {
        error = "\"tokendevice\" is empty";
        return std::nullopt;
    }
    // Negative integers pass, 1.0 is refused as a float, and 9223372036854775808, one above the
    // int64 maximum, is refused by the range test.
    auto app_id = data.find("app_id");
    // An unsigned JSON number above the int64 range would wrap to a negative id.
    if (app_id == data.end() || !app_id->is_number_integer() ||
        (app_id->is_number_unsigned() && app_id->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))) {
        error = "\"app_id\" is missing, not an integer or out of range";
        return std::nullopt;
    }

    Registration registration;
    registration.app_version = version->get<std::string>();
    registration.app_id = app_id->get<int64_t>();
    registration.device = device->get<std::string>();

    // Taken only now, so that parsing a large body does not hold up other requests.
    std::lock_guard lock(mutex_);
    try {
        if (!store(registration, error)) return std::nullopt;
    } catch (const std::runtime_error& e) {
        error = e.what();
        return std::nullopt;
    }
    return registration;
}

// One transaction: the device's row made or brought up to date, then the
// rows seen longest ago dropped past the cap.
bool Accounts::store(Registration& registration, std::string& error) {
    auto failed = [&](const std::string& why) {
        error = "the registration could not be stored: " + why;
        return false;
    };
    // The message belongs to the connection's latest call, so it has to be read before anything
    // else uses `db_`.
    auto step_failed = [&] { return failed(sqlite3_errmsg(db_)); };
    SqliteTransaction transaction(db_);
    if (!transaction) return failed(transaction.error());
    // Kept in a local until the commit, so a failed attempt leaves `seen_` as it was.
    const int64_t seen = seen_ + 1;
    bool fresh = false;
    {
        SqliteStatement find = prepare(db_, "SELECT user_id FROM registrations WHERE tokendevice = ?");
        find.bind(1, registration.device);
        const SqliteStatement::Step found = find.step();
        // Row and Done are told apart from an error, which would otherwise be taken for a new
        // device.
        if (found == SqliteStatement::Step::Row) {
            registration.user_id = find.column_int64(0);
        } else if (found == SqliteStatement::Step::Done) {
            fresh = true;
        } else {
            return step_failed();
        }
    }
    // Both statements name their parameters in the same order, device last, so one set of binds
    // serves either.
    SqliteStatement write =
        prepare(db_, fresh ? "INSERT INTO registrations (appversion, app_id, seen, tokendevice) VALUES (?, ?, ?, ?)"
                           : "UPDATE registrations SET appversion = ?, app_id = ?, seen = ? WHERE tokendevice = ?");
    write.bind(1, registration.app_version);
    write.bind(2, registration.app_id);
    write.bind(3, seen);
    write.bind(4, registration.device);
    if (write.step() != SqliteStatement::Step::Done) return step_failed();
    size_t rows = rows_;
    if (fresh) {
        // `user_id` is the table's INTEGER PRIMARY KEY, hence the same as its rowid. It must be
        // read before another insert on this connection.
        registration.user_id = sqlite3_last_insert_rowid(db_);
        ++rows;
    }
    // With a cap of 3 and a fourth device, rows is 4 and one row goes, the one with the lowest
    // `seen`. The row just written has the highest and stays. An update adds no row, but still
    // trims a store opened with a smaller cap: 10 rows against 4 drops 6.
    if (rows > max_rows_) {
        SqliteStatement evict = prepare(db_, "DELETE FROM registrations WHERE user_id IN"
                                             " (SELECT user_id FROM registrations ORDER BY seen LIMIT ?)");
        evict.bind(1, static_cast<int64_t>(rows - max_rows_));
        if (evict.step() != SqliteStatement::Step::Done) return step_failed();
        rows = max_rows_;
    }
    if (!transaction.commit()) return failed(transaction.error());
    // The counters follow the table only once the commit has succeeded; any earlier return leaves
    // them matching the old rows.
    rows_ = rows;
    seen_ = seen;
    return true;
}

// The count lives in memory only and starts at zero with each run.
void Accounts::record_logout() {
    std::lock_guard lock(mutex_);
    ++logouts_;
}

std::vector<Accounts::Registration> Accounts::registrations(size_t limit) const {
    std::lock_guard lock(mutex_);
    // The inner query takes the highest ids and the outer one turns them back to ascending: ids 1
    // to 5 with a limit of 2 give 4, 5. A returning device keeps its id and so its place.
    SqliteStatement select = prepare(db_,
                                     "SELECT user_id, appversion, app_id, tokendevice FROM "
                                     "(SELECT * FROM registrations ORDER BY user_id DESC LIMIT ?) ORDER BY user_id");
    select.bind(1, static_cast<int64_t>(limit));
    std::vector<Registration> list;
    while (select.step() == SqliteStatement::Step::Row) {
        Registration r;
        r.user_id = select.column_int64(0);
        r.app_version = select.column_text(1);
        r.app_id = select.column_int64(2);
        r.device = select.column_text(3);
        list.push_back(std::move(r));
    }
    return list;
}

int Accounts::logouts() const {
    std::lock_guard lock(mutex_);
    return logouts_;
}

std::optional<std::string> bearer_token(const httplib::Request& request) {
    // "Bearer", one or more spaces, a token68, trailing spaces: scanned, so
    // that no header length can cost more than one pass.
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kScheme = "bearer";
    // Also covers an absent header, which reads as empty, and guarantees that the character after
    // the scheme exists.
    if (header.size() <= kScheme.size()) return std::nullopt;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        // Setting bit 0x20 lower-cases an ASCII letter ('B' 0x42 becomes 'b' 0x62), so the scheme
        // matches in either case.
        if ((header[i] | 0x20) != kScheme[i]) return std::nullopt;
    }
    size_t at = kScheme.size();
    if (header[at] != ' ') return std::nullopt;
    while (at < header.size() && header[at] == ' ') ++at;
    const size_t start = at;
    auto token_char = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::string_view("-._~+/").find(c) != std::string_view::npos;
    };
    while (at < header.size() && token_char(header[at])) ++at;
    // At least one token character must come before any '=' padding, so "Bearer ==" is refused.
    if (at == start) return std::nullopt;
    while (at < header.size() && header[at] == '=') ++at;
    const size_t end = at;
    while (at < header.size() && header[at] == ' ') ++at;
    // Anything left over refuses the header: "Bearer abc== " gives "abc==", while "Bearer a b"
    // stops at the b.
    if (at != header.size()) return std::nullopt;
    return header.substr(start, end - start);
}

std::string masked(const std::string& text) {
    // Four bytes or fewer would be shown whole by the cut below, so they become stars; "abcdefgh"
    // becomes "abcd…".
    if (text.size() <= 4) return std::string(text.size(), '*');
    return text.substr(0, 4) + "…";
}
