#pragma once

namespace platform {

// SDL2_image is opened on the first call of one of its functions instead of
// by the loader at start-up: it and the codec libraries under it (TIFF,
// WebP, JPEG and theirs) cost start-up time, while a warm start draws only
// rasters from the disk cache. sdl_image_library.cpp defines the functions
// of SDL_image.h that the app calls, each of which opens the library once
// and forwards to it; IMG_Init only notes its flags until then. A function
// of SDL_image.h not defined there fails to link: add it there.

// Opens the library now, from any thread; false when it cannot be opened
// (logged once; the functions then fail as SDL2_image's own do).
bool preload_sdl_image();

}  // namespace platform
