/*
 * Answers with local wall time, and with elapsed seconds from the followed engine or else the boot
 * clock.
 */
#include "platform/desktop/app/desktop_clock.h"

#include <algorithm>
#include <ctime>

#include "platform/engine/engine.h"

namespace platform {

DateTime DesktopClock::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0; a leap second's 60 becomes 59.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
}

double DesktopClock::steady_seconds() {
    if (frames_) return frames_->time();
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace platform
