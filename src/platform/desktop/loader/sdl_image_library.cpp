/*
 * Defines SDL2_image functions under their own names and forwards them to the real library, which
 * the first lookup opens. Until then IMG_Init() and IMG_Quit() only work on pending_flags, which
 * the hook run right after opening hands over. Each forwarder keeps its function pointer in a
 * static, so a lookup, found or not, happens once.
 */
#include "platform/desktop/loader/sdl_image_library.h"

#include <SDL2/SDL_image.h>

#include <utility>

#include "platform/desktop/loader/lazy_library.h"

namespace platform {
namespace {

int pending_flags = 0;  // IMG_Init's, from before the library was open; under the library's lock

LazyLibrary& library() {
    static LazyLibrary l("libSDL2_image-2.0.so.0", "the picture library", [](void* h) {
        // Taken and zeroed under the lock, so the flags are passed on once. Using library() here
        // is fine: the hook runs from handle(), after the static was constructed.
        int flags = library().peek([](bool, void*) { return std::exchange(pending_flags, 0); });
        if (flags)
            if (auto init = reinterpret_cast<decltype(&IMG_Init)>(library().symbol("IMG_Init"))) init(flags);
        (void)h;
    });
    return l;
}

template <class F>
F lookup(const char* name) {
    // dlsym() on the library's handle finds the library's function, not the one of the same name
    // defined below. Nothing checks F against the name, so callers derive both from one function.
    return reinterpret_cast<F>(library().symbol(name));
}

void unavailable() { SDL_SetError("the picture library is not available"); }

}  // namespace

bool preload_sdl_image() { return library().handle() != nullptr; }

}  // namespace platform

extern "C" {

int IMG_Init(int flags) {
    // SDL2_image sets a codec up on its first use anyway; the flags wait for
    // the library to open.
    bool waiting = platform::library().peek([flags](bool tried, void*) {
        // Flags add up: IMG_Init(2) and then IMG_Init(4) leave 6, passed on in one call.
        if (!tried) platform::pending_flags |= flags;
        return !tried;
    });
    if (waiting) return flags;
    static const auto real = platform::lookup<decltype(&IMG_Init)>("IMG_Init");
    return real ? real(flags) : 0;
}

void IMG_Quit(void) {
    bool open = platform::library().peek([](bool, void* h) {
        // Drops flags still waiting; a library that is not open is not opened just to be shut
        // down.
        platform::pending_flags = 0;
        return h != nullptr;
    });
    if (!open) return;
    static const auto real = platform::lookup<decltype(&IMG_Quit)>("IMG_Quit");
    if (real) real();
}

SDL_Surface* IMG_Load(const char* file) {
    static const auto real = platform::lookup<decltype(&IMG_Load)>("IMG_Load");
    if (real) return real(file);
    platform::unavailable();
    return nullptr;
}

SDL_Surface* IMG_Load_RW(SDL_RWops* src, int freesrc) {
    static const auto real = platform::lookup<decltype(&IMG_Load_RW)>("IMG_Load_RW");
    if (real) return real(src, freesrc);
    // With freesrc the caller has given the stream away, so it is closed on this path too. The
    // error is set afterwards, so that closing cannot overwrite it.
    if (src && freesrc) SDL_RWclose(src);
    platform::unavailable();
    return nullptr;
}

SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    static const auto real = platform::lookup<decltype(&IMG_LoadSizedSVG_RW)>("IMG_LoadSizedSVG_RW");
    if (real) return real(src, width, height);
    // There is no freesrc here: the stream stays the caller's.
    platform::unavailable();
    return nullptr;
}

int IMG_SavePNG(SDL_Surface* surface, const char* file) {
    static const auto real = platform::lookup<decltype(&IMG_SavePNG)>("IMG_SavePNG");
    if (real) return real(surface, file);
    platform::unavailable();
    return -1;
}

}  // extern "C"
