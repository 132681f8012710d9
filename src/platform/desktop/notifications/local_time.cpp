/*
 * Converts between wall-clock fields and time_t through the C library, whose years count from 1900
 * and months from 0.
 */
#include "platform/desktop/notifications/local_time.h"

#include <algorithm>

namespace platform {

std::time_t local_to_instant(const DateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // the zone's rules decide
    return std::mktime(&tm);
}

DateTime instant_to_local(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // A leap second can read as 60; it becomes 59, the highest second parse_local() accepts.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

}  // namespace platform
