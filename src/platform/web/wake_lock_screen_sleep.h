#pragma once

#include "platform/screen_sleep.h"

namespace platform {

// Keeps the screen on through the browser's Screen Wake Lock; the browser
// lets it go when the page is hidden, so it is asked for again on return.
class WakeLockScreenSleep : public ScreenSleep {
public:
    void set_mode(Mode mode) override;
};

}  // namespace platform
