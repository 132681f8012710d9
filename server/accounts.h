#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>


namespace httplib {
struct Request;
}

// Players registered after a social sign-in, kept in memory for the run. The
// access token is checked for presence and never kept or logged.
class Accounts {
public:
    struct Registration {
        int64_t user_id = 0;
        std::string app_version;
        int64_t app_id = 0;
        std::string device;
    };

    // Records the JSON body of a registration. On a malformed body, returns
    // nothing and puts the reason in `error`.
    std::optional<Registration> register_player(const std::string& body, std::string& error);
    void record_logout();

    std::vector<Registration> registrations() const;
    int logouts() const;

private:
    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
    int logouts_ = 0;
};

// The token of an "Authorization: Bearer <token>" header, if there is a well-formed one.
std::optional<std::string> bearer_token(const httplib::Request& request);

// A device identifier shortened for the log: enough to tell devices apart.
std::string masked(const std::string& text);
