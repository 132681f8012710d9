/*
 * Turns picture files, in-memory pixels and generated rounded squares into SDL textures, and keeps
 * them so that later frames reuse them. A request goes through sprite() to a file or pixel lookup,
 * or straight to rounded(); a miss builds a surface or texture, and a hit stamps the entry with
 * the current frame_. SVG files are the special case: they keep several rasters per picture, and
 * svg_texture() picks or makes one for the size asked. end_frame() advances frame_ and now and
 * then frees what has gone undrawn, so it has to run once per frame, after the drawing that uses
 * the textures.
 */
#include "platform/desktop/texture_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"
#include "platform/resources.h"

namespace platform {
namespace {

// Frames an entry may go undrawn before its texture is freed.
constexpr long kKeepFrames = 300;
// Sweeps fall on multiples of this, so an entry last drawn in frame f goes somewhere between f +
// 301 and f + 360.
constexpr long kSweepEvery = 60;
constexpr int kMaxRaster = 4096;

// Ignores case. The length test comes first because size() - 4 would wrap round on a shorter name.
bool ends_with_svg(std::string_view s) {
    if (s.size() < 4) return false;
    std::string_view ext = s.substr(s.size() - 4);
    return ext[0] == '.' && std::tolower(ext[1]) == 's' && std::tolower(ext[2]) == 'v' && std::tolower(ext[3]) == 'g';
}

// Clearing the ref as well makes a second call harmless and lets file_texture() see that the
// picture must be loaded again.
void free_ref(TextureRef& r) {
    if (r.texture) SDL_DestroyTexture(r.texture);
    r = {};
}

template <class Map>
void sweep(Map& map, long oldest) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.last_used < oldest) {
            free_ref(it->second.ref);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// Pictures without any transparency (backgrounds, photos) can be copied
// instead of blended, several times faster on the software renderer.
bool fully_opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // Other pixel layouts are not scanned and count as transparent, which costs speed but draws
    // correctly.
    if (s->format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    Uint32 amask = s->format->Amask;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        // The pitch is in bytes and may include padding, so the row is found through a byte
        // pointer and not by y * w.
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, Resources& resources)
    : renderer_(renderer), resources_(resources) {}

// The renderer has to outlive the cache, since SDL textures cannot be destroyed after their
// renderer.
TextureCache::~TextureCache() {
    for (auto& [_, p] : pictures_) {
        free_ref(p.fixed.ref);
        for (auto& s : p.rasters) free_ref(s.ref);
    }
    for (auto& [_, r] : runtime_) free_ref(r.ref);
    for (auto& [_, r] : rounded_) free_ref(r.ref);
}

// Rounds a width up to a quarter of its octave, so a growing picture needs at most four rasters
// per doubling. For 100 the octave is 64 and the step 16, which gives 112. The result stays within
// 16 to kMaxRaster, and the negated test sends NaN to 16 too.
int TextureCache::bucket(float width_px) {
    if (!(width_px > 16)) return 16;
    if (width_px >= kMaxRaster) return kMaxRaster;
    int octave = 1 << int(std::floor(std::log2(width_px)));
    int step = octave / 4;
    return std::min(kMaxRaster, int(std::ceil(width_px / step)) * step);
}

// Takes over the surface and frees it whether or not the texture could be made. Null is accepted,
// so loader results can be passed straight in; a failure comes back as an empty ref of size 0 by
// 0, which load() relies on.
TextureRef TextureCache::upload(SDL_Surface* surface) {
    if (!surface) return {};
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    TextureRef ref{t, surface->w, surface->h, fully_opaque(surface)};
    SDL_FreeSurface(surface);
    if (!t) return {};
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return ref;
}

// Pixels win over a resource name when a sprite has both. The size and fit matter only for SVG
// files; other pictures come at their natural size.
TextureRef TextureCache::sprite(const Sprite& s, float width_px, float height_px, bool fit) {
    if (s.pixels) return pixel_texture(s.pixels);
    if (s.resource.empty()) return {};
    return file_texture(s.resource, width_px, height_px, fit);
}

void TextureCache::load(std::string_view resource, Picture& p) {
    // Set before anything can fail, so a missing or broken picture is looked up and logged once,
    // not every frame.
    p.loaded = true;
    p.path = resources_.file_path(std::string(resource));
    if (p.path.empty()) {
        p.failed = true;
        log("picture not found in the content folder: " + std::string(resource));
        return;
    }
    p.svg = ends_with_svg(resource);
    if (p.svg) {
        // The natural size decides the aspect; the rasters come later, sized.
        SDL_Surface* s = IMG_Load(p.path.c_str());
        if (s) {
            p.natural_w = s->w;
            p.natural_h = s->h;
            SDL_FreeSurface(s);
        }
    } else {
        p.fixed.ref = upload(IMG_Load(p.path.c_str()));
        p.natural_w = p.fixed.ref.width;
        p.natural_h = p.fixed.ref.height;
    }
    if (p.natural_w <= 0 || p.natural_h <= 0) {
        p.failed = true;
        log("cannot read picture " + p.path + ": " + IMG_GetError());
    }
}

TextureRef TextureCache::file_texture(std::string_view resource, float width_px, float height_px, bool fit) {
    auto it = pictures_.find(resource);
    if (it == pictures_.end()) it = pictures_.emplace(std::string(resource), Picture{}).first;
    Picture& p = it->second;
    if (!p.loaded) load(resource, p);
    if (p.failed) return {};
    if (!p.svg) {
        // end_frame() may have freed the texture while the Picture stayed, so it is read again
        // from the known path.
        if (!p.fixed.ref) {
            p.fixed.ref = upload(IMG_Load(p.path.c_str()));
            if (!p.fixed.ref) return {};
        }
        p.fixed.last_used = frame_;
        return p.fixed.ref;
    }

    // With fit the whole picture goes inside the box, without it the box is covered. A 200 by 100
    // picture in a 100 by 100 box has sx 0.5 and sy 1: fit gives a width of 100, cover gives 200.
    // load() has ruled out a natural size of zero.
    float sx = width_px / p.natural_w, sy = height_px / p.natural_h;
    float scale = fit ? std::min(sx, sy) : std::max(sx, sy);
    int width = std::clamp(int(std::lround(p.natural_w * scale)), 1, kMaxRaster);
    return svg_texture(p, width);
}

TextureRef TextureCache::svg_texture(Picture& p, int width) {
    // A picture drawn at its raster's exact size is copied pixel for pixel:
    // sharpest, and much the fastest path of a software renderer. A size
    // that keeps changing (an animation) makes do with the nearest raster,
    // or a bucketed one when that is far off, until it holds still.
    Sized* nearest = nullptr;
    for (Sized& r : p.rasters) {
        if (r.width == width) {
            r.last_used = frame_;
            return r.ref;
        }
        if (!nearest || std::abs(r.width - width) < std::abs(nearest->width - width)) nearest = &r;
    }
    // With no raster to stand in, the first request is drawn at its exact width at once.
    if (!nearest) return rasterise(p, width);

    auto req = std::find_if(p.requests.begin(), p.requests.end(), [&](const Request& r) { return r.width == width; });
    if (req == p.requests.end()) {
        p.requests.push_back({width, frame_, frame_});
        // push_back may have moved the elements, so the iterator is taken afresh.
        req = p.requests.end() - 1;
    } else if (req->last < frame_ - 1) {
        req->since = frame_;  // asked again after a pause: start counting anew
    }
    req->last = frame_;
    // Only a width asked for in every frame since `since` gets here; a width that changes each
    // frame keeps starting new requests and never settles.
    if (frame_ - req->since >= kSettleFrames) {
        p.requests.erase(req);
        return rasterise(p, width);
    }
    // A 100 wide raster still serves a request for 120, whose lower limit is 96, but not one for
    // 130, whose limit is 104.
    if (nearest->width < width * 0.8f || nearest->width > width * 2) {
        // The bucket may exist already and still be out of range: a width of 5 gives bucket 16,
        // more than twice 5. The search keeps it from being rasterised again each frame.
        int b = bucket(float(width));
        for (Sized& r : p.rasters)
            if (r.width == b) {
                r.last_used = frame_;
                return r.ref;
            }
        return rasterise(p, b);
    }
    nearest->last_used = frame_;
    return nearest->ref;
}

// Passing height 0 lets SDL_image derive it from the aspect. The loader leaves the stream open, so
// it is closed here. A drawing that cannot be rasterised marks the whole picture failed, and
// file_texture() then returns nothing for it at any size.
TextureRef TextureCache::rasterise(Picture& p, int width) {
    SDL_RWops* rw = SDL_RWFromFile(p.path.c_str(), "rb");
    if (!rw) return {};
    TextureRef ref = upload(IMG_LoadSizedSVG_RW(rw, width, 0));
    SDL_RWclose(rw);
    if (!ref) {
        log("cannot rasterise " + p.path + ": " + IMG_GetError());
        p.failed = true;
        return {};
    }
    // This may move the rasters, so pointers into p.rasters, such as `nearest` in the caller, are
    // dead afterwards.
    p.rasters.push_back({width, ref, frame_});
    return ref;
}

TextureRef TextureCache::pixel_texture(const std::shared_ptr<const PixelImage>& pixels) {
    const PixelImage* key = pixels.get();
    auto it = runtime_.find(key);
    if (it != runtime_.end()) {
        // The same address may belong to a newer image once the old one died.
        if (it->second.source.lock().get() == key) {
            it->second.last_used = frame_;
            return it->second.ref;
        }
        // The image this texture was made from is gone, so the entry is dropped and built anew
        // below.
        free_ref(it->second.ref);
        runtime_.erase(it);
    }
    const PixelImage& img = *pixels;
    // The buffer must hold four bytes per pixel, as SDL reads that much. The product is taken in
    // size_t because an int would overflow at 40000 by 40000.
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < std::size_t(img.width) * img.height * 4) return {};
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) return {};
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    bool opaque = true;
    // Alpha is the fourth byte of each RGBA pixel, hence the start at 3.
    for (std::size_t i = 3; i < img.rgba.size() && opaque; i += 4) opaque = img.rgba[i] == 255;
    TextureRef ref{t, img.width, img.height, opaque};
    runtime_.emplace(key, Runtime{pixels, ref, frame_});
    return ref;
}

// Makes a white square with round corners, where only alpha varies. The side of 2 * radius + 2
// leaves two straight pixels between corners, and the radius limit of 2047 keeps it at 4096 at
// most.
TextureRef TextureCache::rounded(int radius) {
    radius = std::clamp(radius, 1, kMaxRaster / 2 - 1);
    auto it = rounded_.find(radius);
    if (it != rounded_.end()) {
        it->second.last_used = frame_;
        return it->second.ref;
    }
    int side = 2 * radius + 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return {};
    // Coverage of each pixel by the circle around its corner's centre: one
    // pixel of soft edge, straight sides fully opaque.
    float r = float(radius);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        float cy = y + 0.5f;
        float dy = cy < r ? r - cy : (cy > side - r ? cy - (side - r) : 0.0f);
        for (int x = 0; x < side; ++x) {
            float cx = x + 0.5f;
            float dx = cx < r ? r - cx : (cx > side - r ? cx - (side - r) : 0.0f);
            float cover = 1.0f;
            // Both distances are non-zero only inside a corner. With radius 4, pixel (1, 1) lies
            // 2.5 off both ways, about 3.54 from the centre, so its cover is 0.96 and its alpha
            // 246; pixel (0, 0) comes out below zero and is clear.
            if (dx > 0 && dy > 0) cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            row[x] = (Uint32(std::lround(cover * 255)) << 24) | 0xffffffu;
        }
    }
    TextureRef ref = upload(s);
    if (ref) rounded_.emplace(radius, Sized{radius, ref, frame_});
    return ref;
}

void TextureCache::end_frame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    long oldest = frame_ - kKeepFrames;
    for (auto& [_, p] : pictures_) {
        if (p.fixed.ref && p.fixed.last_used < oldest) free_ref(p.fixed.ref);
        // frame_ has already moved on, so requests made in the frame just ended have last ==
        // frame_ - 1 and keep their count.
        std::erase_if(p.requests, [&](const Request& r) { return r.last < frame_ - 1; });
        std::erase_if(p.rasters, [&](Sized& r) {
            if (r.last_used >= oldest) return false;
            free_ref(r.ref);
            return true;
        });
    }
    sweep(runtime_, oldest);
    sweep(rounded_, oldest);
}

// Counts live textures, not pictures: one that failed or whose textures were swept adds nothing.
std::size_t TextureCache::texture_count() const {
    std::size_t n = runtime_.size() + rounded_.size();
    for (auto& [_, p] : pictures_) n += p.rasters.size() + (p.fixed.ref ? 1 : 0);
    return n;
}

}  // namespace platform
