/*
 * Follows the window through note() and saves its geometry from tick(), at spaced times, or from
 * flush(), at once. note() compares the current state with the last one written, so a window put
 * back where it was needs no write.
 */
#include "platform/desktop/app/window_geometry_keeper.h"

#include "platform/log.h"

namespace platform {

WindowGeometryKeeper::WindowGeometryKeeper(std::string path, std::optional<WindowGeometry> on_disk,
                                           PixelRect opened, Clock::time_point now)
    : path_(std::move(path)),
      written_(on_disk),
      current_{opened, false},
      previous_normal_(opened),
      normal_changed_at_(now - kMaximiseSettles),
      last_write_(now) {}

void WindowGeometryKeeper::note(const PixelRect& window, bool maximised, Clock::time_point now) {
    // A resize may be noted just before the maximised flag it belongs to. When the flag follows
    // within kMaximiseSettles, the rectangle from before that resize is restored.
    if (!maximised && window != current_.rect) {
        previous_normal_ = current_.rect;
        current_.rect = window;
        normal_changed_at_ = now;
    } else if (maximised && !current_.maximised && now - normal_changed_at_ < kMaximiseSettles) {
        current_.rect = previous_normal_;
    }
    current_.maximised = maximised;
    pending_ = !written_ || *written_ != current_;
}

void WindowGeometryKeeper::tick(Clock::time_point now) {
    if (!pending_ || now - last_write_ < kWriteEvery) return;
    last_write_ = now;
    write();
}

void WindowGeometryKeeper::flush() {
    if (pending_) write();
}

void WindowGeometryKeeper::write() {
    // Cleared before the attempt, so a failed write waits for the next note() instead of being
    // repeated by each tick().
    pending_ = false;
    std::string error;
    if (write_window_geometry(path_, current_, &error)) {
        written_ = current_;
        ++writes_;
        return;
    }
    // The window works the same without it; once a run is enough to say so.
    if (!warned_) warn("cannot keep the window's size and place: " + error);
    warned_ = true;
}

}  // namespace platform
