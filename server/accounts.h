#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace httplib {
struct Request;
}

// Players registered after a social sign-in, kept in an SQLite file so that
// they neither fill the memory nor vanish with the run: one row per device,
// the latest registration's, and at most `max_rows` of them (the devices seen
// longest ago go first). The access token is checked for presence and never
// kept or logged.
class Accounts {
public:
    static constexpr size_t kDefaultMaxRows = 100000;

    struct Registration {
        int64_t user_id = 0;
        std::string app_version;
        int64_t app_id = 0;
        std::string device;
    };

    // Opens (or makes) the store at `database`; throws when it cannot.
    explicit Accounts(const std::filesystem::path& database, size_t max_rows = kDefaultMaxRows);
    ~Accounts();
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;

    // Records the JSON body of a registration; a device registered before
    // keeps its user id. On a malformed body, returns nothing and puts the
    // reason in `error`.
    std::optional<Registration> register_player(const std::string& body, std::string& error);
    void record_logout();

    // The latest registrations, oldest first, at most `limit`.
    std::vector<Registration> registrations(size_t limit = 1000) const;
    int logouts() const;

private:
    void migrate();
    bool store(Registration& registration, std::string& error);

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    size_t max_rows_;
    size_t rows_ = 0;
    // Orders the rows by their latest registration, for the eviction.
    int64_t seen_ = 0;
    int logouts_ = 0;
};

// The token of an "Authorization: Bearer <token>" header, if there is a well-formed one.
std::optional<std::string> bearer_token(const httplib::Request& request);

// A device identifier shortened for the log: enough to tell devices apart.
std::string masked(const std::string& text);
