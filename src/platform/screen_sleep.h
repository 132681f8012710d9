#pragma once

namespace platform {

// The device's screen sleep setting: kept awake while something long runs
// without the user touching the screen, else left to the system.
class ScreenSleep {
public:
    enum class Mode {
        NeverSleep,
        SystemSetting,
    };

    virtual ~ScreenSleep() = default;
    virtual void set_mode(Mode mode) = 0;
};

}  // namespace platform
