#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "push_subscription.h"

struct sqlite3;

// The browsers' push subscriptions, one row per endpoint, each with the time
// of its next reminder, in a table of the server's SQLite store beside the
// registrations.
class PushStore {
public:
    static constexpr size_t kMaxRows = 100000;

    struct Row {
        PushSubscription subscription;
        int64_t next_at = -1;  // seconds since 1970, UTC
    };

    explicit PushStore(const std::filesystem::path& database);
    ~PushStore();
    PushStore(const PushStore&) = delete;
    PushStore& operator=(const PushStore&) = delete;

    // Stores or replaces the endpoint's row; false when the store is full or
    // cannot be written.
    bool put(const PushSubscription& subscription, int64_t next_at);
    // Whether there was such a row.
    bool remove(const std::string& endpoint);
    void set_next(const std::string& endpoint, int64_t next_at);

    // The rows due at `now`, earliest first, at most `limit`.
    std::vector<Row> due(int64_t now, size_t limit) const;
    // The earliest next reminder of all, if any.
    std::optional<int64_t> earliest() const;
    std::vector<Row> all(size_t limit = 1000) const;

private:
    void migrate();
    std::vector<Row> select(const char* sql, int64_t a, int64_t b) const;

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
