#pragma once

#include "platform/clock.h"

namespace platform {

// The computer's local time.
class DesktopClock : public Clock {
public:
    DateTime now() override;
};

}  // namespace platform
