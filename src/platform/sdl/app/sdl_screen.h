#pragma once

#include "platform/engine/math.h"
#include "platform/sdl/app/phone_shape.h"
#include "platform/sdl/app/sdl_input.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class Engine;
class Renderer;

// The app's phone-shaped screen in an SDL window, and the window's events,
// the same on every SDL backend: the screen is placed in the window's
// drawable pixels, a lost render target is drawn again whole, and the
// mouse, the wheel and the keys reach the engine. What else a change of the
// window means (a minimum size, a pause, a geometry to keep) is the
// backend's own, told by handle().
class SdlScreen {
public:
    // Where the engine's screen origin is counted: in window coordinates
    // (the desktop's node dump, read by tools that move the mouse) or in
    // drawable pixels (the page's, read by a driver that taps the canvas).
    enum class Origin { WindowCoordinates, DrawablePixels };
    // What happened to the window, for the backend's own part.
    enum class Change { None, Resized, Moved, Maximized, Exposed, Hidden, Shown };
    // Kept free at each edge, in window coordinates (a phone's notch).
    struct Insets {
        int top = 0, right = 0, bottom = 0, left = 0;
    };

    SdlScreen(Engine& engine, Origin origin) : engine_(engine), origin_(origin) {}
    void attach(SDL_Window* window, SDL_Renderer* output, Renderer* renderer);

    // Places the screen in the window as it is now and asks for a frame;
    // false, doing nothing, while the window has no drawable pixels yet.
    bool place(const Insets& insets);
    bool place() { return place(Insets{}); }

    // Handles what every backend does alike; `woken` is set when a frame is due.
    Change handle(const SDL_Event& e, bool& woken);

private:
    Vec2 pixel(int x, int y) const;

    Engine& engine_;
    Origin origin_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* output_ = nullptr;
    Renderer* renderer_ = nullptr;
    SdlInput input_;
    PixelRect viewport_;  // the engine's screen in the window, in drawable pixels
    float ratio_x_ = 1, ratio_y_ = 1;  // drawable pixels per window coordinate
};

}  // namespace platform
