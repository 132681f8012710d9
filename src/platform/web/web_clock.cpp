/*
 * Gives local calendar time from the C library and steady seconds from Emscripten's millisecond
 * timer.
 */
#include "platform/web/web_clock.h"

#include <algorithm>
#include <ctime>

#include <emscripten.h>

namespace platform {

DateTime WebClock::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0; a leap second, 60, is given as 59.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

double WebClock::steady_seconds() { return emscripten_get_now() / 1000.0; }

}  // namespace platform
