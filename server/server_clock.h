#pragma once

#include <atomic>
#include <cstdint>

// The time the reminders go by: the system's, unless a test moved it (the
// /test/clock route); a moved clock keeps running from where it was put.
class ServerClock {
public:
    int64_t now() const;  // seconds since 1970, UTC
    void set(int64_t now_unix);

private:
    std::atomic<int64_t> offset_{0};
};
