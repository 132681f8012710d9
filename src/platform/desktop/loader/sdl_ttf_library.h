#pragma once

namespace platform {

// SDL2_ttf is opened on the first call of one of its functions instead of by
// the loader at start-up: it and the libraries under it (FreeType, HarfBuzz,
// GLib) cost start-up time, while a warm start draws its texts from the disk
// cache. sdl_ttf_library.cpp defines the functions of SDL_ttf.h that the app
// calls, each of which opens the library once and forwards to it; TTF_Init
// only counts until then. A function of SDL_ttf.h not defined there fails to
// link: add it there.

// Opens the library now, from any thread; false when it cannot be opened
// (logged once; the functions then fail as SDL2_ttf's own do).
bool preload_sdl_ttf();

}  // namespace platform
