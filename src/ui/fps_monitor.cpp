#include "ui/fps_monitor.h"

#include <charconv>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/text.h"
#include "platform/services.h"

void FPSMonitor::update() {
    if (!fpsText) return;
    // Single precision on purpose: a 1/60 s frame reads 59, as on the phone.
    // A frame with no elapsed time (the engine's first) reads "inf".
    float fps = std::floor(1.0f / platform::engine().delta_time());
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, fps, std::chars_format::fixed);
    fpsText->content = "FPS:" + std::string(buf, r.ptr);
}
