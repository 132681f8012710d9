#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/desktop/app/window_geometry.h"

namespace platform {

// Keeps the window's size and place in their file as the window changes: a
// drag or a resize is written at most once a second, and what is still
// pending when the run ends, at close. A maximised window keeps the normal
// rectangle it goes back to when restored.
class WindowGeometryKeeper {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWriteEvery = std::chrono::seconds(1);
    // A window manager may resize a window it maximises a moment before it
    // says so: a size change this close before the maximise is the
    // maximise's own.
    static constexpr Clock::duration kMaximiseSettles = std::chrono::milliseconds(500);

    // `on_disk` is what the file holds (or what needs no writing): nothing
    // is written while the window stays as it says. `opened` is the normal
    // rectangle the window was opened at. The first write comes a second
    // after `now` at the earliest, so starting costs no write.
    WindowGeometryKeeper(std::string path, std::optional<WindowGeometry> on_disk, PixelRect opened,
                         Clock::time_point now);

    // The window as the desktop shows it now (not minimised).
    void note(const PixelRect& window, bool maximised, Clock::time_point now);
    // Writes a pending change if the last write is a second old.
    void tick(Clock::time_point now);
    // Writes a pending change now.
    void flush();

    const WindowGeometry& current() const { return current_; }
    int writes() const { return writes_; }

private:
    void write();

    std::string path_;
    std::optional<WindowGeometry> written_;
    WindowGeometry current_;
    PixelRect previous_normal_;
    Clock::time_point normal_changed_at_;
    bool pending_ = false;
    bool warned_ = false;
    int writes_ = 0;
    Clock::time_point last_write_;
};

}  // namespace platform
