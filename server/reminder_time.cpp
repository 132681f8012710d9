#include "reminder_time.h"

namespace {

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t next_reminder(const ReminderTimes& times, int64_t after_unix) {
    if ((times.days & 0x7f) == 0) return -1;
    constexpr int64_t kDay = 86400;
    const int64_t offset = int64_t{times.utc_offset_minutes} * 60;
    // Days of the local wall clock since 1970-01-01, a Thursday (weekday 4).
    const int64_t local_day = floor_div(after_unix + offset, kDay);
    const int64_t at = int64_t{times.hour} * 3600 + int64_t{times.minute} * 60;
    // Today's slot may still be ahead; a week and a day always hold the next one.
    for (int64_t d = local_day; d <= local_day + 7; ++d) {
        const int weekday = static_cast<int>(((d + 4) % 7 + 7) % 7);
        const int64_t when = d * kDay + at - offset;
        if (when > after_unix && (times.days & (1u << weekday))) return when;
    }
    return -1;
}
