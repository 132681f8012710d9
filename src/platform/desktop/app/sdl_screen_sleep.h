#pragma once

#include "platform/screen_sleep.h"

namespace platform {

// The desktop's screen saver stands for the screen sleep: off while the app
// keeps the screen awake, allowed (the desktop's own setting) otherwise.
// Takes effect once SDL's video has started.
class SdlScreenSleep : public ScreenSleep {
public:
    void set_mode(Mode mode) override;
};

}  // namespace platform
