#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {

// One practice session as the app records it: what was practised, how long
// was really heard, and when it ended (local time).
struct LoggedSession {
    std::string title;
    int seconds = 0;
    DateTime ended;
};

// Sums over the log, in seconds; `sessions` counts every session kept.
struct SessionTotals {
    std::int64_t today = 0;
    std::int64_t week = 0;
    std::int64_t all = 0;
    int sessions = 0;
};

// Consecutive days with practice, as day numbers (first <= last).
struct DayRun {
    int first = 0;
    int last = 0;
};

// The local calendar day of a date as a number: days since 1970-01-01.
inline int day_number(const DateTime& t) {
    return int(std::chrono::sys_days{t.date()}.time_since_epoch().count());
}

// The log of practice sessions, kept beside the preferences. The sums are
// the store's to make, so reading a year of sessions costs a few queries.
class SessionLog {
public:
    virtual ~SessionLog() = default;
    // False when the same session (same end and title) is already kept, or
    // it could not be kept at all.
    virtual bool add(const LoggedSession& session) = 0;
    // Sums for the day `today` and the days from `week_start` to `today`.
    virtual SessionTotals totals(int today, int week_start) = 0;
    // Every run of consecutive practice days, oldest first.
    virtual std::vector<DayRun> runs() = 0;
    // The days from `first` to `last` (inclusive) with any practice, in order.
    virtual std::vector<int> days_between(int first, int last) = 0;
    // The last `count` sessions recorded, newest first (in the order they
    // were recorded, whatever the clock said).
    virtual std::vector<LoggedSession> latest(int count) = 0;
};

}  // namespace platform
