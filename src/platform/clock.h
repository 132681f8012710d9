#pragma once

#include <chrono>
#include <compare>

namespace platform {

// A local calendar date and time of day.
struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
    static DateTime min() { return {}; }

    std::chrono::year_month_day date() const {
        return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                           std::chrono::day{unsigned(day)}};
    }
    // 0 = Sunday ... 6 = Saturday.
    int weekday() const { return int(std::chrono::weekday{std::chrono::sys_days{date()}}.c_encoding()); }
    DateTime plus_days(int days) const {
        auto ymd = std::chrono::year_month_day{std::chrono::sys_days{date()} + std::chrono::days{days}};
        return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), hour, minute, second};
    }
};

// "Now", in local time. Nothing in the app asks the system clock directly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    // Seconds from an arbitrary start on a clock that only goes forward and
    // goes on while no frame comes (a hidden window), for what must keep
    // time on its own: the setting of the date and time does not move it.
    virtual double steady_seconds() = 0;
};

}  // namespace platform
