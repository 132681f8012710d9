#pragma once

#include "platform/clock.h"

namespace platform {

// The browser's local time (the C library takes the page's time zone).
class WebClock : public Clock {
public:
    DateTime now() override;
    // The page's monotonic clock (performance.now).
    double steady_seconds() override;
};

}  // namespace platform
