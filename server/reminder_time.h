#pragma once

#include <cstdint>

// When a subscription's reminder comes: on the listed weekdays (bit d for
// weekday d, Sunday = 0 ... Saturday = 6, as the app's settings number them)
// at hour:minute on the wall clock of a fixed offset from UTC.
struct ReminderTimes {
    unsigned days = 0;  // bits 0..6
    int hour = 0;
    int minute = 0;
    int utc_offset_minutes = 0;
};

// The first reminder strictly after `after_unix` (seconds since 1970, UTC), in
// the same seconds; -1 when no weekday is listed.
int64_t next_reminder(const ReminderTimes& times, int64_t after_unix);
