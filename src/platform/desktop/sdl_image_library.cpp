/*
 * Defines SDL2_image functions with their usual names and forwards them to the shared library,
 * which is opened with dlopen when first needed. Each forwarder looks its target up once through
 * lookup and handle, and reports failure through SDL's error text when there is none. The open is
 * tried once, and its outcome is kept for the rest of the run.
 */
#include "platform/desktop/sdl_image_library.h"

#include <SDL2/SDL_image.h>
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kLibrary = "libSDL2_image-2.0.so.0";

// The mutex guards the other fields. Once tried is set, a null handle means that the open failed
// and won't be repeated.
struct Library {
    std::mutex mutex;
    bool tried = false;
    void* handle = nullptr;
    int pending_flags = 0;  // IMG_Init's, from before the library was open
};

Library& library() {
    static Library l;
    return l;
}

// Nothing of the library is called under the lock: its own calls of these
// functions may come back here.
void* handle() {
    Library& l = library();
    void* h = nullptr;
    int flags = 0;
    bool opened = false;
    {
        std::lock_guard lock(l.mutex);
        if (!l.tried) {
            l.tried = true;
            // RTLD_LOCAL keeps the library's symbols, named like the functions below, out of other
            // modules' lookups.
            l.handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
            if (!l.handle) {
                const char* why = dlerror();
                log(std::string("cannot open the picture library: ") + (why ? why : kLibrary));
            }
            opened = l.handle != nullptr;
            flags = l.pending_flags;
            l.pending_flags = 0;
        }
        h = l.handle;
    }
    // Only the call that opened the library replays the saved flags, after releasing the lock.
    if (opened && flags)
        if (auto init = reinterpret_cast<decltype(&IMG_Init)>(dlsym(h, "IMG_Init"))) init(flags);
    return h;
}

template <class F>
F lookup(const char* name) {
    void* h = handle();
    if (!h) return nullptr;
    // Searching through the handle finds the library's own function, not the forwarder of the same
    // name here.
    F f = reinterpret_cast<F>(dlsym(h, name));
    if (!f) log(std::string("the picture library has no ") + name);
    return f;
}

void unavailable() { SDL_SetError("the picture library is not available"); }

}  // namespace

bool preload_sdl_image() { return handle() != nullptr; }

}  // namespace platform

extern "C" {

// Before the open, the requested flags are reported as ready and collected: calls with 1 and 2 are
// replayed as a single 3.
int IMG_Init(int flags) {
    platform::Library& l = platform::library();
    {
        std::lock_guard lock(l.mutex);
        if (!l.tried) {
            // SDL2_image sets a codec up on its first use anyway; the flags
            // wait for the library to open.
            l.pending_flags |= flags;
            return flags;
        }
    }
    static const auto real = platform::lookup<decltype(&IMG_Init)>("IMG_Init");
    return real ? real(flags) : 0;
}

void IMG_Quit(void) {
    platform::Library& l = platform::library();
    {
        std::lock_guard lock(l.mutex);
        l.pending_flags = 0;
        // Quitting doesn't open the library just to shut it down.
        if (!l.handle) return;
    }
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
    // With freesrc set the caller has given the stream away, so it is closed even though nothing
    // was loaded.
    if (src && freesrc) SDL_RWclose(src);
    platform::unavailable();
    return nullptr;
}

// There is no freesrc here, so the stream stays the caller's on failure as well.
SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    static const auto real = platform::lookup<decltype(&IMG_LoadSizedSVG_RW)>("IMG_LoadSizedSVG_RW");
    if (real) return real(src, width, height);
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
