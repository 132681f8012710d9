#pragma once

#include "platform/clock.h"

namespace platform {

class Engine;

// The computer's local time, and the time since it started (its sleep
// included, as a phone's timers count it).
class DesktopClock : public Clock {
public:
    DateTime now() override;
    double steady_seconds() override;

    // A run with a fixed frame time (a script's) counts the engine's time
    // instead, so that it gives the same result every time.
    void follow_frames(const Engine* engine) { frames_ = engine; }

private:
    const Engine* frames_ = nullptr;
};

}  // namespace platform
