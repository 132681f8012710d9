#include "ui/fps_monitor.h"

#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/text.h"
#include "platform/services.h"

void FPSMonitor::update() {
    if (!fpsText) return;
    // Single precision on purpose: a 1/60 s frame reads 59, as on the phone.
    // A frame with no elapsed time (the engine's first) reads "inf".
    float fps = std::floor(1.0f / platform::engine().delta_time());
    // A whole number by then; printed as one, since not every C++ library
    // has the floating-point to_chars.
    fpsText->content = "FPS:" + (std::isfinite(fps) ? std::to_string(static_cast<long long>(fps)) : std::string("inf"));
}
