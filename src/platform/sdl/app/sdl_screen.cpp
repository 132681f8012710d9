/*
 * Fits the engine's screen into the window and passes the window's events on. place() stores the
 * viewport and the ratios that pixel() later maps the mouse with, so positions are right only as
 * of the last place(). attach() must come before it, since it uses those pointers. handle() only
 * reports a resize; placing again is left to the caller.
 */
#include "platform/sdl/app/sdl_screen.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/sdl/render/renderer.h"

namespace platform {

void SdlScreen::attach(SDL_Window* window, SDL_Renderer* output, Renderer* renderer) {
    window_ = window;
    output_ = output;
    renderer_ = renderer;
}

bool SdlScreen::place(const Insets& insets) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(output_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (pw <= 0 || ph <= 0) return false;
    // A drawable 1600 wide in a window 800 wide gives 2; a zero window size falls back to 1
    // instead of dividing by zero.
    ratio_x_ = ww > 0 ? float(pw) / ww : 1.0f;
    ratio_y_ = wh > 0 ? float(ph) / wh : 1.0f;
    auto px = [&](int edge) { return int(float(edge) * ratio_x_); };
    const int top = px(insets.top), right = px(insets.right), bottom = px(insets.bottom), left = px(insets.left);
    // The engine sees the phone-shaped part of what is left free.
    PixelRect v = phone_viewport(std::max(1, pw - left - right), std::max(1, ph - top - bottom));
    // phone_viewport() got only the size of the free area, so the insets shift its result into the
    // whole drawable.
    v.x += left;
    v.y += top;
    viewport_ = v;
    renderer_->set_viewport(SDL_Rect{v.x, v.y, v.w, v.h});
    if (origin_ == Origin::WindowCoordinates)
        engine_.set_screen_origin({float(v.x) / ratio_x_, float(v.y) / ratio_y_});
    else
        engine_.set_screen_origin({float(v.x), float(v.y)});
    if (v.w != engine_.screen_width() || v.h != engine_.screen_height()) engine_.set_screen_size(v.w, v.h);
    engine_.request_redraw();
    return true;
}

Vec2 SdlScreen::pixel(int x, int y) const {
    // With ratio 2 and the viewport at 300, x = 200 gives 100; left of the viewport the result is
    // negative, not clamped.
    return Vec2{x * ratio_x_ - float(viewport_.x), y * ratio_y_ - float(viewport_.y)};
}

SdlScreen::Change SdlScreen::handle(const SDL_Event& e, bool& woken) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: return Change::Resized;
        case SDL_WINDOWEVENT_MOVED: return Change::Moved;
        case SDL_WINDOWEVENT_MAXIMIZED: return Change::Maximized;
        case SDL_WINDOWEVENT_EXPOSED: return Change::Exposed;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: return Change::Hidden;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: return Change::Shown;
        default: return Change::None;
        }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        renderer_->invalidate();
        woken = true;
        return Change::None;
    default:
        // `woken` is only ever set, so one flag can gather several events if it starts false.
        if (input_.route(e, engine_, [this](int x, int y) { return pixel(x, y); })) woken = true;
        return Change::None;
    }
}

}  // namespace platform
