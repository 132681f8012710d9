/*
 * Defines SDL2_ttf functions with their usual names and forwards them to the shared library,
 * opened by dlopen on the first call that needs it. TTF_Init, TTF_WasInit and TTF_Quit don't open
 * it: until then they keep a count of their own, which handle replays into the library once it is
 * open. After a failed open, the forwarders return their failure values or do nothing.
 */
#include "platform/desktop/sdl_ttf_library.h"

#include <SDL2/SDL_ttf.h>
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kLibrary = "libSDL2_ttf-2.0.so.0";

// The mutex guards the rest. tried separates "not opened yet", when the inits are counted here,
// from "could not be opened", when handle stays null.
struct Library {
    std::mutex mutex;
    bool tried = false;
    void* handle = nullptr;
    int pending_inits = 0;  // TTF_Init calls from before the library was open
};

Library& library() {
    static Library l;
    return l;
}

// Nothing of the library is called under the lock.
void* handle() {
    Library& l = library();
    void* h = nullptr;
    int inits = 0;
    {
        std::lock_guard lock(l.mutex);
        if (!l.tried) {
            l.tried = true;
            l.handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
            if (!l.handle) {
                const char* why = dlerror();
                log(std::string("cannot open the font library: ") + (why ? why : kLibrary));
            }
            // The count is taken and zeroed under the lock, so one caller replays it; after a
            // failed open there is nothing to replay it into.
            inits = l.handle ? l.pending_inits : 0;
            l.pending_inits = 0;
        }
        h = l.handle;
    }
    // SDL_ttf counts its initialisations, so three early TTF_Init calls become three real ones and
    // the callers' three TTF_Quit calls still balance.
    if (inits > 0)
        if (auto init = reinterpret_cast<decltype(&TTF_Init)>(dlsym(h, "TTF_Init")))
            for (int i = 0; i < inits; ++i) init();
    return h;
}

// Returns nullptr when the library or the function is absent. Callers keep the result in a static,
// so a missing function is logged once for each forwarder.
template <class F>
F lookup(const char* name) {
    void* h = handle();
    if (!h) return nullptr;
    F f = reinterpret_cast<F>(dlsym(h, name));
    if (!f) log(std::string("the font library has no ") + name);
    return f;
}

void unavailable() { SDL_SetError("the font library is not available"); }

// Forwards to the library's function of the same name, or returns `fallback`.
#define VELUNORA_FORWARD(name, fallback, ...)                                   \
    static const auto real = platform::lookup<decltype(&name)>(#name);          \
    if (real) return real(__VA_ARGS__);                                         \
    platform::unavailable();                                                    \
    return fallback

}  // namespace

// Opens the library ahead of the first font call and tells whether that worked; a call arriving
// meanwhile waits on the mutex.
bool preload_sdl_ttf() { return handle() != nullptr; }

}  // namespace platform

extern "C" {

// Reports success before the library has been tried, so a missing library shows up later, for
// example when TTF_OpenFontRW returns nullptr. Once the open has failed, the result is -1.
int TTF_Init(void) {
    platform::Library& l = platform::library();
    {
        std::lock_guard lock(l.mutex);
        if (!l.tried) {
            ++l.pending_inits;
            return 0;
        }
    }
    VELUNORA_FORWARD(TTF_Init, -1);
}

int TTF_WasInit(void) {
    platform::Library& l = platform::library();
    {
        std::lock_guard lock(l.mutex);
        // The pending count stands in for the library's own, so code that checks before
        // initialising behaves the same before the open.
        if (!l.tried) return l.pending_inits;
        if (!l.handle) return 0;
    }
    static const auto real = platform::lookup<decltype(&TTF_WasInit)>("TTF_WasInit");
    return real ? real() : 0;
}

void TTF_Quit(void) {
    platform::Library& l = platform::library();
    {
        std::lock_guard lock(l.mutex);
        if (!l.tried) {
            // Takes back one early init; a surplus quit leaves the count at zero rather than below
            // it.
            if (l.pending_inits > 0) --l.pending_inits;
            return;
        }
        if (!l.handle) return;
    }
    static const auto real = platform::lookup<decltype(&TTF_Quit)>("TTF_Quit");
    if (real) real();
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize) {
    static const auto real = platform::lookup<decltype(&TTF_OpenFontRW)>("TTF_OpenFontRW");
    if (real) return real(src, freesrc, ptsize);
    // Honours freesrc as the real function does on failure, so the caller's stream isn't leaked.
    if (src && freesrc) SDL_RWclose(src);
    platform::unavailable();
    return nullptr;
}

// Without the library TTF_OpenFontRW hands out no fonts, so there is nothing to release.
void TTF_CloseFont(TTF_Font* font) {
    static const auto real = platform::lookup<decltype(&TTF_CloseFont)>("TTF_CloseFont");
    if (real) real(font);
}

void TTF_SetFontStyle(TTF_Font* font, int style) {
    static const auto real = platform::lookup<decltype(&TTF_SetFontStyle)>("TTF_SetFontStyle");
    if (real) real(font, style);
}

int TTF_FontHeight(const TTF_Font* font) { VELUNORA_FORWARD(TTF_FontHeight, 0, font); }

int TTF_FontLineSkip(const TTF_Font* font) { VELUNORA_FORWARD(TTF_FontLineSkip, 0, font); }

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) { VELUNORA_FORWARD(TTF_SizeUTF8, -1, font, text, w, h); }

// On the -1 path extent and count are left unwritten, so callers must check the result before
// reading them.
int TTF_MeasureUTF8(TTF_Font* font, const char* text, int measure_width, int* extent, int* count) {
    VELUNORA_FORWARD(TTF_MeasureUTF8, -1, font, text, measure_width, extent, count);
}

// A returned surface belongs to the caller; nullptr comes back with SDL's error set when the
// library is unavailable.
SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    VELUNORA_FORWARD(TTF_RenderUTF8_Blended, nullptr, font, text, fg);
}

}  // extern "C"
