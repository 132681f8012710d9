/*
 * Turns a calendar date and time into a single count of seconds and back, by way of whole days
 * since 1970.
 */
#include "platform/time_picker.h"

#include <chrono>

namespace platform {

std::int64_t TimePicker::encode_picked_time(const DateTime& t) {
    using namespace std::chrono;
    auto day = sys_days{t.date()}.time_since_epoch().count();
    return std::int64_t(day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime TimePicker::decode_picked_time(std::int64_t value) {
    using namespace std::chrono;
    // Floor division, so values before 1970 still land on the right day.
    std::int64_t days = value >= 0 ? value / 86400 : -((-value + 86399) / 86400);
    // Because the days are floored, the rest stays within 0 to 86399. For -1, days is -1 and the
    // rest 86399, which reads as 23:59:59 on 31 December 1969.
    std::int64_t rest = value - days * 86400;
    year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {int(ymd.year()),  int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(rest / 3600), int(rest / 60 % 60),        int(rest % 60)};
}

}  // namespace platform
