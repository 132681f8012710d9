#pragma once

namespace platform {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The app is laid out for phones from 9:21 to 9:16. A window of another
// shape shows it centred at the nearest of those shapes, as wide or as tall
// as the window, and leaves the rest to the background.
PixelRect phone_viewport(int window_w, int window_h);

// Below this the smallest texts (34 layout units) fall under 11 pixels.
inline constexpr int kMinWindowWidth = 360;
inline constexpr int kMinWindowHeight = 640;

}  // namespace platform
