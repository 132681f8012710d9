#pragma once

#include <vector>

#include "platform/screen_sleep.h"

namespace platform::testing {

// Remembers the current mode and every change asked for, in order.
class FakeScreenSleep : public ScreenSleep {
public:
    void set_mode(Mode m) override {
        mode = m;
        calls.push_back(m);
    }

    Mode mode = Mode::SystemSetting;
    std::vector<Mode> calls;
};

}  // namespace platform::testing
