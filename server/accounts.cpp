#include "accounts.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <stdexcept>
#include <chrono>
#include <thread>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <httplib.h>

using json = nlohmann::ordered_json;

namespace {

// Far above what the app sends; a field longer than this is refused, not cut.
constexpr size_t kMaxVersion = 64;
constexpr size_t kMaxDevice = 512;
constexpr size_t kMaxToken = 4096;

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
            throw std::runtime_error(std::string("registrations store: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(handle); }
};

}  // namespace

Accounts::Accounts(const std::filesystem::path& database, size_t max_rows) : max_rows_(std::max<size_t>(1, max_rows)) {
    std::error_code ec;
    std::filesystem::create_directories(database.parent_path(), ec);
    if (sqlite3_open(database.c_str(), &db_) != SQLITE_OK) {
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the registrations store " + database.string() + ": " + reason);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        // A server setting up the same new store at the same moment can make
        // SQLite refuse at once rather than wait (turning a fresh file to WAL,
        // a lock that could deadlock): try again shortly.
        for (int attempt = 1;; ++attempt) {
            try {
                migrate();
                break;
            } catch (const std::runtime_error& e) {
                // The failed step's own code is gone with its rollback: its text says it.
                const std::string_view reason = e.what();
                const bool busy = reason.find("locked") != reason.npos || reason.find("busy") != reason.npos;
                if (!busy || attempt == 50) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
            }
        }
    } catch (const std::runtime_error& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot set up the registrations store " + database.string() + ": " + e.what());
    }
}

void Accounts::migrate() {
    // The write-ahead log is checkpointed and cut back often, so that a flood
    // of registrations never leaves a large file behind the rows.
    exec(db_,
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
    exec(db_, "BEGIN IMMEDIATE");
    bool has_seen = false;
    {
        Statement columns(db_, "SELECT 1 FROM pragma_table_info('registrations') WHERE name = 'seen'");
        has_seen = sqlite3_step(columns.handle) == SQLITE_ROW;
    }
    if (!has_seen) {
        // Stores of earlier versions kept a row per registration: the latest
        // of each device stays.
        exec(db_,
             "ALTER TABLE registrations ADD COLUMN seen INTEGER NOT NULL DEFAULT 0;"
             "UPDATE registrations SET seen = user_id;"
             "DELETE FROM registrations WHERE user_id NOT IN"
             " (SELECT MAX(user_id) FROM registrations GROUP BY tokendevice)");
    }
    exec(db_,
         "CREATE UNIQUE INDEX IF NOT EXISTS registrations_device ON registrations (tokendevice);"
         "CREATE INDEX IF NOT EXISTS registrations_seen ON registrations (seen);"
         "COMMIT");
    Statement counts(db_, "SELECT COUNT(*), COALESCE(MAX(seen), 0) FROM registrations");
    if (sqlite3_step(counts.handle) == SQLITE_ROW) {
        rows_ = static_cast<size_t>(sqlite3_column_int64(counts.handle, 0));
        seen_ = sqlite3_column_int64(counts.handle, 1);
    }
}

Accounts::~Accounts() { sqlite3_close(db_); }

std::optional<Accounts::Registration> Accounts::register_player(const std::string& body, std::string& error) {
    const json data = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!data.is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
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

    std::lock_guard lock(mutex_);
    try {
        if (!store(registration, error)) return std::nullopt;
    } catch (const std::runtime_error& e) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        error = e.what();
        return std::nullopt;
    }
    return registration;
}

// One transaction: the device's row made or brought up to date, then the
// rows seen longest ago dropped past the cap.
bool Accounts::store(Registration& registration, std::string& error) {
    auto failed = [&] {
        error = std::string("the registration could not be stored: ") + sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    const int64_t seen = seen_ + 1;
    bool fresh = false;
    {
        Statement find(db_, "SELECT user_id FROM registrations WHERE tokendevice = ?");
        sqlite3_bind_text(find.handle, 1, registration.device.data(), static_cast<int>(registration.device.size()),
                          SQLITE_TRANSIENT);
        const int found = sqlite3_step(find.handle);
        if (found == SQLITE_ROW) {
            registration.user_id = sqlite3_column_int64(find.handle, 0);
        } else if (found == SQLITE_DONE) {
            fresh = true;
        } else {
            return failed();
        }
    }
    Statement write(db_, fresh ? "INSERT INTO registrations (appversion, app_id, seen, tokendevice) VALUES (?, ?, ?, ?)"
                               : "UPDATE registrations SET appversion = ?, app_id = ?, seen = ? WHERE tokendevice = ?");
    sqlite3_bind_text(write.handle, 1, registration.app_version.data(),
                      static_cast<int>(registration.app_version.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(write.handle, 2, registration.app_id);
    sqlite3_bind_int64(write.handle, 3, seen);
    sqlite3_bind_text(write.handle, 4, registration.device.data(), static_cast<int>(registration.device.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(write.handle) != SQLITE_DONE) return failed();
    size_t rows = rows_;
    if (fresh) {
        registration.user_id = sqlite3_last_insert_rowid(db_);
        ++rows;
    }
    if (rows > max_rows_) {
        Statement evict(db_, "DELETE FROM registrations WHERE user_id IN"
                             " (SELECT user_id FROM registrations ORDER BY seen LIMIT ?)");
        sqlite3_bind_int64(evict.handle, 1, static_cast<sqlite3_int64>(rows - max_rows_));
        if (sqlite3_step(evict.handle) != SQLITE_DONE) return failed();
        rows = max_rows_;
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
    rows_ = rows;
    seen_ = seen;
    return true;
}

void Accounts::record_logout() {
    std::lock_guard lock(mutex_);
    ++logouts_;
}

std::vector<Accounts::Registration> Accounts::registrations(size_t limit) const {
    std::lock_guard lock(mutex_);
    Statement select(db_,
                     "SELECT user_id, appversion, app_id, tokendevice FROM "
                     "(SELECT * FROM registrations ORDER BY user_id DESC LIMIT ?) ORDER BY user_id");
    sqlite3_bind_int64(select.handle, 1, static_cast<sqlite3_int64>(limit));
    std::vector<Registration> list;
    while (sqlite3_step(select.handle) == SQLITE_ROW) {
        Registration r;
        r.user_id = sqlite3_column_int64(select.handle, 0);
        r.app_version = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 1));
        r.app_id = sqlite3_column_int64(select.handle, 2);
        r.device = reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 3));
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
    if (header.size() <= kScheme.size()) return std::nullopt;
    for (size_t i = 0; i < kScheme.size(); ++i) {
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
    if (at == start) return std::nullopt;
    while (at < header.size() && header[at] == '=') ++at;
    const size_t end = at;
    while (at < header.size() && header[at] == ' ') ++at;
    if (at != header.size()) return std::nullopt;
    return header.substr(start, end - start);
}

std::string masked(const std::string& text) {
    if (text.size() <= 4) return std::string(text.size(), '*');
    return text.substr(0, 4) + "…";
}
