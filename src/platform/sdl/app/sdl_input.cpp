/*
 * Turns SDL mouse, wheel and key events into engine calls and tells the caller whether each was
 * taken. Positions pass through the caller's `pixel` first, so no window geometry is kept here.
 * The one piece of state, pointer_held_, ties a left press to the moves and the release after it.
 */
#include "platform/sdl/app/sdl_input.h"

#include <SDL2/SDL.h>

#include "platform/engine/engine.h"

namespace platform {

std::optional<Key> key_of(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return Key::Back;
    // SDL reports Shift+Tab as the same key symbol, so only the modifier tells the direction.
    case SDLK_TAB: return (k.mod & KMOD_SHIFT) ? Key::FocusPrevious : Key::FocusNext;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Activate;
    case SDLK_SPACE: return Key::Space;
    case SDLK_AUDIOPLAY: return Key::MediaPlayPause;
    case SDLK_AUDIOSTOP: return Key::MediaStop;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    default: return std::nullopt;
    }
}

bool SdlInput::route(const SDL_Event& e, Engine& engine, const std::function<Vec2(int, int)>& pixel) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return false;
        pointer_held_ = true;
        engine.pointer_down(pixel(e.button.x, e.button.y));
        return true;
    case SDL_MOUSEMOTION:
        // Without a press nothing follows the pointer, so a hovering mouse
        // costs no frames.
        if (!pointer_held_) return false;
        engine.pointer_move(pixel(e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEBUTTONUP:
        // A release with no press seen here is dropped, so each pointer_up follows a pointer_down.
        if (e.button.button != SDL_BUTTON_LEFT || !pointer_held_) return false;
        pointer_held_ = false;
        engine.pointer_up(pixel(e.button.x, e.button.y));
        return true;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        // A wheel event's x and y are scroll amounts, so the position is asked for separately.
        SDL_GetMouseState(&x, &y);
        // A flipped wheel reports the opposite sign: -1 becomes 1 notch.
        float notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -float(e.wheel.y) : float(e.wheel.y);
        if (notches != 0) engine.pointer_scroll(pixel(x, y), notches);
        return true;
    }
    case SDL_KEYDOWN: {
        // A held key repeats only to walk the focus; held Space or Escape
        // would toggle or go back over and over.
        std::optional<Key> k = key_of(e.key.keysym);
        if (!k || (e.key.repeat && *k != Key::FocusNext && *k != Key::FocusPrevious)) return false;
        engine.key(*k);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace platform
