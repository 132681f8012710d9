#pragma once

#include <functional>
#include <optional>

#include "platform/engine/keys.h"
#include "platform/engine/math.h"

union SDL_Event;
struct SDL_Keysym;

namespace platform {

class Engine;

// What a key of the keyboard means to the app.
std::optional<Key> key_of(const SDL_Keysym& k);

// The mouse, the wheel and the keys, from SDL's events into the engine: the
// same on every SDL backend (a finger on a phone's browser arrives as the
// mouse).
class SdlInput {
public:
    // `pixel` turns a position in the window into the engine's screen
    // pixels. True when the engine took the event, so a frame is due.
    bool route(const SDL_Event& e, Engine& engine, const std::function<Vec2(int, int)>& pixel);

private:
    bool pointer_held_ = false;
};

}  // namespace platform
