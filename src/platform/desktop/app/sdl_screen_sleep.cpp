/*
 * Turns SDL's screen saver off for NeverSleep and on for any other mode.
 */
#include "platform/desktop/app/sdl_screen_sleep.h"

#include <SDL2/SDL.h>

namespace platform {

void SdlScreenSleep::set_mode(Mode mode) {
    if (mode == Mode::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace platform
