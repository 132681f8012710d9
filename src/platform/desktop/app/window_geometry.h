#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/app/phone_shape.h"

namespace platform {

// The window's size and place between runs: its normal (not maximised)
// rectangle in desktop coordinates, and whether it was maximised.
struct WindowGeometry {
    PixelRect rect;
    bool maximised = false;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// Its file in the state folder.
inline constexpr const char* kWindowGeometryFile = "window.json";

// The geometry kept in `path`; nullopt when the file is missing, is not
// whole JSON, or holds anything unlikely of a window (a side under 1 or over
// 16384, a place beyond a million pixels).
std::optional<WindowGeometry> read_window_geometry(const std::string& path);

// Writes it as the whole file (temporary part, then rename), making the
// folder if needed; false, with `error` set, when it cannot.
bool write_window_geometry(const std::string& path, const WindowGeometry& geometry, std::string* error = nullptr);

// Where the window opens. A kept geometry goes to the display it overlaps
// most and is shrunk and moved into that display's usable area, never below
// the minimum size. With nothing kept, or a place off every display (one
// unplugged since), `default_w` × `default_h` scaled down to fit the first
// display if needed, centred on it. `displays` are usable areas, the first
// the primary; with none, the default size at 0,0.
WindowGeometry place_window(const std::optional<WindowGeometry>& kept, const std::vector<PixelRect>& displays,
                            int default_w, int default_h);

}  // namespace platform
