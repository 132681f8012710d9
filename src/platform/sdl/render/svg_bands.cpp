#include "platform/sdl/render/svg_bands.h"

#include "platform/sdl/render/svg_backdrop.h"
#include "platform/sdl/render/svg_size.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Below this many pixels threads cost more than they save.
constexpr long kBandsFrom = 600'000;
constexpr int kMostBands = 16;
constexpr int kLeastRows = 96;

SDL_Surface* rasterise_text(const std::string& text, int width, int height = 0) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return s;
}

// A plain number (or one in px) of an attribute of the tag; nothing when
// it is missing or in other units.
std::optional<double> number_attribute(const std::string& tag, const char* name) {
    std::smatch m;
    std::regex re(std::string("\\s") + name + "\\s*=\\s*[\"']\\s*([-+0-9.eE]+)\\s*(px)?\\s*[\"']");
    if (!std::regex_search(tag, m, re)) return std::nullopt;
    const std::string digits = m[1].str();
    char* end = nullptr;
    double v = std::strtod(digits.c_str(), &end);
    return end && *end == '\0' ? std::optional<double>(v) : std::nullopt;
}

// The root element's opening tag, and where it lies in the text.
struct Root {
    std::size_t at = 0, length = 0;
    std::string attributes;  // the rest, without width, height and viewBox
    double w = 0, h = 0;     // its size
    double vx = 0, vy = 0, vw = 0, vh = 0;
};

// `stretched`: the root was rewritten by stretched_svg(), so its viewBox may
// have another aspect and is told to fill the size regardless.
std::optional<Root> read_root(const std::string& text, bool stretched) {
    std::size_t at = text.find("<svg");
    if (at == std::string::npos || at + 4 >= text.size() || !std::isspace(static_cast<unsigned char>(text[at + 4])))
        return std::nullopt;
    std::size_t end = text.find('>', at);
    if (end == std::string::npos) return std::nullopt;
    if (text[end - 1] == '/') return std::nullopt;  // an empty picture
    Root r;
    r.at = at;
    r.length = end - at;
    const std::string tag = text.substr(at, r.length);
    auto w = number_attribute(tag, "width"), h = number_attribute(tag, "height");
    std::smatch m;
    static const std::regex view(
        "\\sviewBox\\s*=\\s*[\"']\\s*([-+0-9.eE]+)[\\s,]+([-+0-9.eE]+)[\\s,]+([-+0-9.eE]+)[\\s,]+([-+0-9.eE]+)\\s*[\"']");
    if (std::regex_search(tag, m, view)) {
        r.vx = std::atof(m[1].str().c_str()), r.vy = std::atof(m[2].str().c_str());
        r.vw = std::atof(m[3].str().c_str()), r.vh = std::atof(m[4].str().c_str());
    } else if (w && h) {
        r.vw = *w, r.vh = *h;
    }
    r.w = w ? *w : r.vw;
    r.h = h ? *h : r.vh;
    if (r.w <= 0 || r.h <= 0 || r.vw <= 0 || r.vh <= 0) return std::nullopt;
    if (!stretched) {
        // A viewBox of another aspect is fitted with margins: not cut here.
        if (std::abs(r.w / r.h - r.vw / r.vh) > 1e-6 * (r.w / r.h)) return std::nullopt;
        // Another preserveAspectRatio, or any attribute this does not
        // rewrite that depends on the size, keeps the picture whole.
        if (tag.find("preserveAspectRatio") != std::string::npos) return std::nullopt;
    }
    static const std::regex sized("\\s(width|height|viewBox)\\s*=\\s*(\"[^\"]*\"|'[^']*')");
    r.attributes = std::regex_replace(tag.substr(4), sized, "");
    return r;
}

// The backdrop `width` pixels wide in ARGB, or nullptr unless every pixel
// is opaque (what is laid over it is then drawn whole). The last row may
// cover only part of its height (the rows are rounded up): the row above
// stands for it, as a partly covered texel's colour is not the picture's.
SDL_Surface* opaque_backdrop(const std::string& text, int width) {
    SDL_Surface* s = rasterise_text(text, width);
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(s);
    if (!argb) return nullptr;
    for (int y = 0; y < argb->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + std::size_t(y) * argb->pitch);
        const bool last = y == argb->h - 1 && y > 0;
        if (!std::all_of(row, row + argb->w, [&](Uint32 p) { return (p >> 24) == 255 || (last && (p >> 24) > 0); })) {
            SDL_FreeSurface(argb);
            return nullptr;
        }
        if (last && !std::all_of(row, row + argb->w, [](Uint32 p) { return (p >> 24) == 255; }))
            std::memcpy(row, static_cast<Uint8*>(argb->pixels) + std::size_t(y - 1) * argb->pitch, std::size_t(argb->w) * 4);
    }
    return argb;
}

// An ARGB surface whose pixels are left as the allocator gives them.
SDL_Surface* uncleared_surface(int width, int height) {
    void* pixels = SDL_malloc(std::size_t(width) * std::size_t(height) * 4);
    SDL_Surface* s =
        pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!s) {
        SDL_free(pixels);
        return nullptr;
    }
    s->flags &= ~Uint32(SDL_PREALLOC);  // SDL_FreeSurface frees the pixels
    return s;
}

// A picture of at least this many pixels too small to cut into bands that
// opens with a shape in a gradient (the glow behind the logo: half of its
// rasterising, every pixel of a sqrt and its stops) has that shape
// rasterised on a thread of its own beside the rest.
constexpr long kLayersFrom = 150'000;

// The text as two pictures of the same size: its opening shape alone, and
// everything after it; nothing unless it opens with one shape in a gradient
// that something is drawn over.
struct Layers {
    std::string under, over;
};

std::optional<Layers> split_layers(const std::string& text, const Root& root) {
    std::size_t at = root.at + root.length + 1;
    // Past the definitions and comments before the first shape.
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        const char* ends = text.compare(at, 4, "<!--") == 0 ? "-->" : text.compare(at, 5, "<defs") == 0 ? "</defs>" : nullptr;
        if (!ends) break;
        std::size_t end = text.find(ends, at);
        if (end == std::string::npos) return std::nullopt;
        at = end + std::strlen(ends);
    }
    static constexpr const char* kShapes[] = {"<rect", "<circle", "<ellipse", "<path"};
    const bool shape = std::any_of(std::begin(kShapes), std::end(kShapes), [&](const char* name) {
        const std::size_t n = std::strlen(name);
        return text.compare(at, n, name) == 0 && at + n < text.size() &&
               std::isspace(static_cast<unsigned char>(text[at + n]));
    });
    const std::size_t end = shape ? text.find('>', at) : std::string::npos;
    if (end == std::string::npos || text[end - 1] != '/') return std::nullopt;  // one element, no children
    if (text.substr(at, end - at).find("url(#") == std::string::npos) return std::nullopt;
    const std::size_t close = text.rfind("</svg>");
    if (close == std::string::npos || close <= end || text.find('<', end + 1) >= close) return std::nullopt;
    return Layers{text.substr(0, end + 1) + text.substr(close), text.substr(0, at) + text.substr(end + 1)};
}

// `over` laid on `under` (both as the rasteriser gives them: RGBA bytes,
// colours not premultiplied), into `under`.
void lay_over(SDL_Surface* under, const SDL_Surface* over) {
    for (int y = 0; y < under->h; ++y) {
        auto* u = static_cast<Uint8*>(under->pixels) + std::size_t(y) * under->pitch;
        const auto* o = static_cast<const Uint8*>(over->pixels) + std::size_t(y) * over->pitch;
        for (int x = 0; x < under->w; ++x, u += 4, o += 4) {
            const int ao = o[3];
            if (ao == 0) continue;
            if (ao == 255) {
                std::memcpy(u, o, 4);
                continue;
            }
            // In 255ths of 255ths, rounded once.
            const int below = u[3] * (255 - ao);
            const int alpha = ao * 255 + below;
            if (alpha == 0) continue;
            for (int k = 0; k < 3; ++k) u[k] = Uint8((o[k] * ao * 255 + u[k] * below + alpha / 2) / alpha);
            u[3] = Uint8((alpha + 127) / 255);
        }
    }
}

// The picture from its two layers made side by side; nullptr when they
// cannot be (the caller then makes it whole).
SDL_Surface* rasterise_in_layers(const std::string& text, const Root& root, int width, int height) {
    // A browser's program without threads cannot start one (and a failed
    // start there is no exception to catch but the end of the program).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return nullptr;
#endif
    if (std::thread::hardware_concurrency() < 2) return nullptr;
    std::optional<Layers> layers = split_layers(text, root);
    if (!layers) return nullptr;
    std::future<SDL_Surface*> under;
    try {
        under = std::async(std::launch::async, [&] { return rasterise_text(layers->under, width, height); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    SDL_Surface* over = rasterise_text(layers->over, width, height);
    SDL_Surface* made = under.get();
    const bool fit = made && over && made->format->format == SDL_PIXELFORMAT_RGBA32 &&
                     over->format->format == SDL_PIXELFORMAT_RGBA32 && made->w == over->w && made->h == over->h;
    if (fit) lay_over(made, over);
    SDL_FreeSurface(over);
    if (fit) return made;
    SDL_FreeSurface(made);
    return nullptr;
}

}  // namespace

SDL_Surface* rasterise_svg_in_bands(const std::string& path, int width, int height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (height > 0) {
        // The rasteriser keeps a picture's aspect whatever it is asked for:
        // the picture itself is told to stretch, then cut like any other.
        std::optional<std::string> stretched = stretched_svg(text, width, height);
        if (!stretched) return nullptr;
        text = std::move(*stretched);
    }
    std::optional<Root> root = read_root(text, height > 0);
    // The rasteriser's own sizing: a scale from the width, rows rounded up.
    const double scale = root ? width / root->w : 0;
    const int rows = root ? int(std::ceil(float(root->h) * float(scale))) : 0;
    int bands = std::min<int>({kMostBands, int(std::thread::hardware_concurrency()), rows / kLeastRows});
    if (!root || long(width) * rows < kBandsFrom || bands < 2) {
        if (root && long(width) * rows >= kLayersFrom)
            if (SDL_Surface* layered = rasterise_in_layers(text, *root, width, height)) return layered;
        return rasterise_text(text, width, height);
    }

    // Band i covers rows [first[i], first[i + 1]), put straight into the
    // picture in the textures' format (ARGB), which saves two passes over
    // it later. Every row is written, so the memory is not cleared first:
    // its pages are then first touched by the bands, side by side.
    SDL_Surface* whole = uncleared_surface(width, rows);
    if (!whole) return rasterise_text(text, width, height);
    // Full-picture gradients underneath are made small (on this thread,
    // while the bands draw the rest) and stretched under each band.
    // Only where the picture ends on a whole row: the last row of one that
    // does not is partly clear, which the opaque backdrop is not.
    std::optional<SvgBackdrop> split;
    if (std::abs(double(float(root->h) * float(scale)) - rows) < 1e-3)
        split = split_backdrop(text, root->vx, root->vy, root->vw, root->vh);
    const std::string& drawn = split ? split->rest : text;
    std::promise<SDL_Surface*> backdrop_made;
    std::shared_future<SDL_Surface*> backdrop = backdrop_made.get_future().share();
    std::vector<int> first(bands + 1);
    for (int i = 0; i <= bands; ++i) first[i] = int(long(rows) * i / bands);
    std::vector<char> done(bands, 0);
    auto band = [&](int i) {
        const double top = first[i] / scale, tall = (first[i + 1] - first[i]) / scale;
        const double k = root->vh / root->h;  // viewBox units per unit of the picture
        char size[256];
        std::snprintf(size, sizeof size, " width=\"%.17g\" height=\"%.17g\" viewBox=\"%.17g %.17g %.17g %.17g\"", root->w,
                      tall, root->vx, root->vy + top * k, root->vw, tall * k);
        std::string part = drawn.substr(0, root->at) + "<svg" + size + root->attributes + drawn.substr(root->at + root->length);
        SDL_Surface* s = rasterise_text(part, width);
        if (s && s->format->format != SDL_PIXELFORMAT_RGBA32 && split) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            s = rgba;
        }
        SDL_Surface* under = split ? std::shared_future<SDL_Surface*>(backdrop).get() : nullptr;  // a copy each
        if (s && s->w == width && (under || !split)) {
            const int n = std::min(first[i + 1] - first[i], s->h);
            auto* rows_out = static_cast<Uint8*>(whole->pixels) + std::size_t(first[i]) * whole->pitch;
            if (under)
                compose_over_backdrop(under, s, width, first[i], first[i] + n, rows_out, whole->pitch);
            done[i] = (under || SDL_ConvertPixels(width, n, s->format->format, s->pixels, s->pitch,
                                                  SDL_PIXELFORMAT_ARGB8888, rows_out, whole->pitch) == 0) &&
                      n == first[i + 1] - first[i];
        }
        SDL_FreeSurface(s);
    };
    std::vector<std::thread> threads;
    std::vector<int> here;  // no threads for these: one after the other, below
    for (int i = 1; i < bands; ++i) {
        try {
            threads.emplace_back(band, i);
        } catch (const std::system_error&) {
            here.push_back(i);
        }
    }
    // Without an opaque backdrop the bands lack what lies under them, and
    // the picture is made whole.
    backdrop_made.set_value(split ? opaque_backdrop(split->backdrop, (width + kBackdropScale - 1) / kBackdropScale)
                                  : nullptr);
    band(0);
    for (int i : here) band(i);
    for (auto& t : threads) t.join();
    SDL_FreeSurface(backdrop.get());
    if (std::all_of(done.begin(), done.end(), [](char d) { return d != 0; })) return whole;
    SDL_FreeSurface(whole);
    return rasterise_text(text, width, height);
}

}  // namespace platform
