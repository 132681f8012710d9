#pragma once

#include <optional>

struct SDL_Window;
union SDL_Event;

namespace platform {

// Tells when a window is wholly covered by others, which SDL 2.26 reports
// for no driver: on X11 it asks the server for the window's visibility
// changes, which arrive as SDL's window-manager events. Under a compositor
// the server calls every mapped window visible, so nothing is ever covered.
class WindowVisibility {
public:
    // Starts watching; false when the window is not an X11 one.
    bool watch(SDL_Window* window);
    // For an event about the watched window's visibility: whether it is now
    // fully covered. Nothing for any other event.
    std::optional<bool> covered(const SDL_Event& e) const;

private:
    unsigned long x_window_ = 0;
};

}  // namespace platform
