#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/time_picker.h"

namespace platform::testing {

// Records where and with what the picker was opened; a test then picks a
// time or cancels, as the user would.
class FakeTimePicker : public TimePicker {
public:
    void show(const ScreenRect& anchor_rect, const DateTime& initial_value, std::function<void(std::int64_t)> picked,
              std::function<void()> cancelled) override {
        ++shows;
        anchor = anchor_rect;
        initial = initial_value;
        on_picked = std::move(picked);
        on_cancelled = std::move(cancelled);
    }

    bool open() const { return bool(on_picked) || bool(on_cancelled); }
    // The initial date at the given hour and minute, as the device hands it.
    void pick(int hour, int minute) {
        DateTime t = initial;
        t.hour = hour;
        t.minute = minute;
        t.second = 0;
        auto f = std::move(on_picked);
        on_picked = nullptr;
        on_cancelled = nullptr;
        if (f) f(encode_picked_time(t));
    }
    void cancel() {
        auto f = std::move(on_cancelled);
        on_picked = nullptr;
        on_cancelled = nullptr;
        if (f) f();
    }

    int shows = 0;
    ScreenRect anchor;
    DateTime initial;

private:
    std::function<void(std::int64_t)> on_picked;
    std::function<void()> on_cancelled;
};

}  // namespace platform::testing
