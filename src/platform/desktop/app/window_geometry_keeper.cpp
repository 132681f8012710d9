#include "platform/desktop/app/window_geometry_keeper.h"

#include "platform/log.h"

namespace platform {

WindowGeometryKeeper::WindowGeometryKeeper(std::string path, std::optional<WindowGeometry> on_disk,
                                           Clock::time_point now)
    : path_(std::move(path)), written_(on_disk), last_write_(now) {
    if (on_disk) current_ = *on_disk;
}

void WindowGeometryKeeper::note(const WindowGeometry& geometry) {
    current_ = geometry;
    pending_ = !written_ || *written_ != geometry;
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
