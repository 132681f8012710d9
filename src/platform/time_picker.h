#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace platform {

// A rectangle of the screen in pixels: its top-left corner measured from the
// screen's top-left, and its size.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The device's time picker. It opens beside a rectangle of the screen (the
// control that asked for it) at an initial date and time; the user picks an
// hour and a minute or cancels. Exactly one of the two callbacks runs, on the
// main thread, unless the screen that opened it goes first.
class TimePicker {
public:
    virtual ~TimePicker() = default;
    virtual void show(const ScreenRect& anchor, const DateTime& initial, std::function<void(std::int64_t)> on_picked,
                      std::function<void()> on_cancelled) = 0;
    // The date and time that a value handed to on_picked stands for.
    virtual DateTime to_date_time(std::int64_t value) const { return decode_picked_time(value); }

    // The picked value: seconds of the local calendar date and time counted
    // from 1 January 1970 00:00 as if no time zone applied, so it needs none
    // to be read back.
    static std::int64_t encode_picked_time(const DateTime& t);
    static DateTime decode_picked_time(std::int64_t value);
};

}  // namespace platform
