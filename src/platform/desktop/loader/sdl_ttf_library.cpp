/*
 * Defines SDL2_ttf functions under their own names and forwards them to the real library, which
 * the first lookup opens. Before that, TTF_Init(), TTF_Quit() and TTF_WasInit() work on the count
 * in pending_inits and open nothing. Opening replays the count into the library, which from then
 * on does the counting itself.
 */
#include "platform/desktop/loader/sdl_ttf_library.h"

#include <SDL2/SDL_ttf.h>
#include <utility>

#include "platform/desktop/loader/lazy_library.h"

namespace platform {
namespace {

int pending_inits = 0;  // TTF_Init calls from before the library was open; under the library's lock

LazyLibrary& library() {
    static LazyLibrary l("libSDL2_ttf-2.0.so.0", "the font library", [](void*) {
        int inits = library().peek([](bool, void*) { return std::exchange(pending_inits, 0); });
        // SDL2_ttf counts its starts, so the real TTF_Init() must run as often as it is still
        // owed: two TTF_Init() calls and one TTF_Quit() before opening leave 1, and it runs once.
        if (inits > 0)
            if (auto init = reinterpret_cast<decltype(&TTF_Init)>(library().symbol("TTF_Init")))
                for (int i = 0; i < inits; ++i) init();
    });
    return l;
}

template <class F>
F lookup(const char* name) {
    return reinterpret_cast<F>(library().symbol(name));
}

void unavailable() { SDL_SetError("the font library is not available"); }

// Forwards to the library's function of the same name, or returns `fallback`.
#define VELUNORA_FORWARD(name, fallback, ...)                                   \
    static const auto real = platform::lookup<decltype(&name)>(#name);          \
    if (real) return real(__VA_ARGS__);                                         \
    platform::unavailable();                                                    \
    return fallback

}  // namespace

bool preload_sdl_ttf() { return library().handle() != nullptr; }

}  // namespace platform

extern "C" {

int TTF_Init(void) {
    bool waiting = platform::library().peek([](bool tried, void*) {
        if (!tried) ++platform::pending_inits;
        return !tried;
    });
    // Success is reported before the library was tried; if it then cannot be opened, the calls
    // that need it fail instead.
    if (waiting) return 0;
    // The macro declares a static and ends in a return, so it can stand only once in a function,
    // as its last statement.
    VELUNORA_FORWARD(TTF_Init, -1);
}

int TTF_WasInit(void) {
    // -1 marks an open library, which is then asked itself. Anything from 0 up is the answer: the
    // count before opening, or 0 after a failed open.
    int known = platform::library().peek([](bool tried, void* h) { return !tried ? platform::pending_inits : h ? -1 : 0; });
    if (known >= 0) return known;
    static const auto real = platform::lookup<decltype(&TTF_WasInit)>("TTF_WasInit");
    return real ? real() : 0;
}

void TTF_Quit(void) {
    bool open = platform::library().peek([](bool tried, void* h) {
        // Stops at 0, so a surplus TTF_Quit() cannot cancel a later TTF_Init().
        if (!tried && platform::pending_inits > 0) --platform::pending_inits;
        return h != nullptr;
    });
    if (!open) return;
    static const auto real = platform::lookup<decltype(&TTF_Quit)>("TTF_Quit");
    if (real) real();
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize) {
    static const auto real = platform::lookup<decltype(&TTF_OpenFontRW)>("TTF_OpenFontRW");
    if (real) return real(src, freesrc, ptsize);
    // A stream given away with freesrc is closed even though no font comes of it.
    if (src && freesrc) SDL_RWclose(src);
    platform::unavailable();
    return nullptr;
}

void TTF_CloseFont(TTF_Font* font) {
    static const auto real = platform::lookup<decltype(&TTF_CloseFont)>("TTF_CloseFont");
    // Fonts come from the library, so without it there is none to close.
    if (real) real(font);
}

void TTF_SetFontStyle(TTF_Font* font, int style) {
    static const auto real = platform::lookup<decltype(&TTF_SetFontStyle)>("TTF_SetFontStyle");
    if (real) real(font, style);
}

int TTF_FontHeight(const TTF_Font* font) { VELUNORA_FORWARD(TTF_FontHeight, 0, font); }

int TTF_FontLineSkip(const TTF_Font* font) { VELUNORA_FORWARD(TTF_FontLineSkip, 0, font); }

// On the -1 fallback neither `w` nor `h` is written, so the result has to be checked before they
// are read.
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) { VELUNORA_FORWARD(TTF_SizeUTF8, -1, font, text, w, h); }

int TTF_MeasureUTF8(TTF_Font* font, const char* text, int measure_width, int* extent, int* count) {
    // An installed library that lacks this function gives the same -1 as a missing library.
    VELUNORA_FORWARD(TTF_MeasureUTF8, -1, font, text, measure_width, extent, count);
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    VELUNORA_FORWARD(TTF_RenderUTF8_Blended, nullptr, font, text, fg);
}

}  // extern "C"
