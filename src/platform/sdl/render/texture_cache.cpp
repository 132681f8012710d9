#include "platform/sdl/render/texture_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/sdl/render/svg_bands.h"
#include "platform/sdl/render/svg_size.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace platform {
namespace {

// Frames an entry may go undrawn before its texture is freed.
constexpr long kKeepFrames = 300;
constexpr long kSweepEvery = 60;
constexpr int kMaxRaster = 4096;
// Rasters made more than this many frames after start-up or a change of
// screen are not written to disk: those two are what the disk cache is for,
// and an animation rasterising sizes as it goes should not also write
// megabytes per frame.
constexpr long kStoreFrames = 30;

bool ends_with_svg(std::string_view s) {
    if (s.size() < 4) return false;
    std::string_view ext = s.substr(s.size() - 4);
    return ext[0] == '.' && std::tolower(ext[1]) == 's' && std::tolower(ext[2]) == 'v' && std::tolower(ext[3]) == 'g';
}

void free_ref(TextureRef& r) {
    if (r.texture) SDL_DestroyTexture(r.texture);
    r = {};
}

template <class Map>
void sweep(Map& map, long oldest) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.last_used < oldest) {
            free_ref(it->second.tex.ref);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// What upload() learns from the pixels. Pictures without any transparency
// (backgrounds, photos) can be copied instead of blended, several times
// faster on the software renderer.
struct Coverage {
    bool opaque = true;
    TexelBox visible;
};

// Grows the box of shown texels by one clear texel, inside the w x h texture.
TexelBox padded(int x0, int y0, int x1, int y1, int w, int h) {
    if (x1 <= x0 || y1 <= y0) return {};
    return {std::max(0, x0 - 1), std::max(0, y0 - 1), std::min(w, x1 + 1), std::min(h, y1 + 1)};
}

Coverage coverage(SDL_Surface* s) {
    if (!s->format->Amask) return {true, {0, 0, s->w, s->h}};
    if (s->format->BytesPerPixel != 4) return {false, {0, 0, s->w, s->h}};
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    Uint32 amask = s->format->Amask;
    bool opaque = true;
    int x0 = s->w, y0 = s->h, x1 = 0, y1 = 0;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        int first = -1, last = -1;
        for (int x = 0; x < s->w; ++x) {
            Uint32 a = row[x] & amask;
            if (a != amask) opaque = false;
            if (a == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return {opaque, padded(x0, y0, x1, y1, s->w, s->h)};
}

// The rasteriser's RGBA bytes as ARGB8888 in their own memory: the same
// pixels as SDL's conversion gives, without a second picture's worth of
// fresh memory and a slower copy into it. The new surface takes the pixels
// over, to be freed as the old one would have freed them.
SDL_Surface* argb_in_place(SDL_Surface* rgba) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    if (SDL_MUSTLOCK(rgba) || (rgba->flags & SDL_PREALLOC)) return rgba;
    SDL_Surface* argb =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba->pixels, rgba->w, rgba->h, 32, rgba->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!argb) return rgba;
    for (int y = 0; y < rgba->h; ++y) {
        auto* p = static_cast<Uint8*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch);
        // Bytes R, G, B, A become B, G, R, A: the little-endian ARGB word.
        for (int x = 0; x < rgba->w; ++x, p += 4) std::swap(p[0], p[2]);
    }
    argb->flags = (argb->flags & ~Uint32(SDL_PREALLOC)) | (rgba->flags & SDL_SIMD_ALIGNED);
    rgba->flags |= SDL_PREALLOC;
    SDL_FreeSurface(rgba);
    return argb;
#else
    return rgba;
#endif
}

// A raster in the textures' format, with what its pixels showed: made on
// the thread that rasterised it.
MadeRaster raster_of(SDL_Surface* surface) {
    if (surface && surface->format->format == SDL_PIXELFORMAT_RGBA32) surface = argb_in_place(surface);
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = argb;
    }
    if (!surface) return {};
    Coverage c = coverage(surface);
    return {surface, c.opaque, c.visible};
}

// Pictures without transparency go without an alpha channel: in the
// window's own format they are copied row by row. The bytes are the same
// either way (the alpha byte is ignored), so either reads the same pixels.
Uint32 texture_format(bool opaque) { return opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888; }

}  // namespace

// A browser's program without threads would wait on its raster for ever:
// it rasterises each one when it is drawn.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

TextureCache::TextureCache(SDL_Renderer* renderer, Resources& resources)
    : renderer_(renderer), resources_(resources), store_until_(kStoreFrames) {}

TextureCache::~TextureCache() {
    for (auto& [_, job] : pending_) SDL_FreeSurface(job.get().surface);
    for (auto& [_, p] : pictures_) {
        free_ref(p.fixed.tex.ref);
        for (auto& s : p.rasters) free_ref(s.tex.ref);
    }
    for (auto& [_, r] : runtime_) free_ref(r.tex.ref);
    for (auto& [_, r] : rounded_) free_ref(r.tex.ref);
}

void TextureCache::use_disk_cache(std::string dir) {
    if (dir.empty())
        disk_.reset();
    else
        disk_ = std::make_unique<RasterCache>(std::move(dir));
}

int TextureCache::bucket(float width_px) {
    if (!(width_px > 16)) return 16;
    if (width_px >= kMaxRaster) return kMaxRaster;
    int octave = 1 << int(std::floor(std::log2(width_px)));
    int step = octave / 4;
    return std::min(kMaxRaster, int(std::ceil(width_px / step)) * step);
}

SpriteTexture TextureCache::upload(SDL_Surface* surface) {
    if (!surface) return {};
    // One texture format for every picture, as the disk cache keeps them:
    // SDL blends each format with its own rounding, and ARGB onto the
    // window's RGB is its quickest.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!argb) return {};
        surface = argb;
    }
    Coverage cover = coverage(surface);
    SpriteTexture tex = make_texture(surface, cover.opaque, cover.visible);
    SDL_FreeSurface(surface);
    return tex;
}

SpriteTexture TextureCache::make_texture(SDL_Surface* argb, bool opaque, TexelBox visible) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, texture_format(opaque), SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
    if (t && SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (!t) return {};
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return {{t, argb->w, argb->h, opaque, next_texture_id()}, visible};
}

SpriteTexture TextureCache::sprite(const Sprite& s, float width_px, float height_px, bool fit) {
    if (s.pixels) return pixel_texture(s.pixels);
    if (s.resource.empty()) return {};
    return file_texture(s.resource, width_px, height_px, fit);
}

void TextureCache::load(std::string_view resource, Picture& p) {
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
        if (std::optional<SvgSize> size = read_svg_size(p.path)) {
            p.natural_w = size->width;
            p.natural_h = size->height;
        } else {
            p.failed = true;
            log("cannot read picture " + p.path + ": no width, height or viewBox on its svg element");
            return;
        }
    } else {
        p.fixed.tex = upload(IMG_Load(p.path.c_str()));
        p.natural_w = p.fixed.tex.ref.width;
        p.natural_h = p.fixed.tex.ref.height;
    }
    if (p.natural_w <= 0 || p.natural_h <= 0) {
        p.failed = true;
        warn("cannot read picture " + p.path + ": " + IMG_GetError());
    }
}

SpriteTexture TextureCache::file_texture(std::string_view resource, float width_px, float height_px, bool fit) {
    auto it = pictures_.find(resource);
    if (it == pictures_.end()) it = pictures_.emplace(std::string(resource), Picture{}).first;
    Picture& p = it->second;
    // Only SVGs are started early; a PNG is decoded when it is drawn.
    if (starting_only_ && (p.loaded ? !p.svg : !ends_with_svg(resource))) return {};
    if (!p.loaded) load(resource, p);
    if (p.failed) return {};
    if (!p.svg) {
        if (!p.fixed.tex) {
            p.fixed.tex = upload(IMG_Load(p.path.c_str()));
            if (!p.fixed.tex) return {};
        }
        p.fixed.last_used = frame_;
        return p.fixed.tex;
    }

    float sx = width_px / p.natural_w, sy = height_px / p.natural_h;
    float scale = fit ? std::min(sx, sy) : std::max(sx, sy);
    int width = std::clamp(int(std::lround(p.natural_w * scale)), 1, kMaxRaster);
    // Stretched to another aspect: a raster of its own at the drawn size in
    // both directions, not one of its own aspect stretched as it is drawn
    // (which a renderer must paint whole, and scale at every copy).
    if (!fit && (std::fabs(p.natural_w * scale - width_px) > 0.5f || std::fabs(p.natural_h * scale - height_px) > 0.5f))
        return svg_texture(p, {std::clamp(int(std::lround(width_px)), 1, kMaxRaster),
                               std::clamp(int(std::lround(height_px)), 1, kMaxRaster)});
    return svg_texture(p, width);
}

SpriteTexture TextureCache::svg_texture(Picture& p, RasterSize size) {
    // A picture drawn at its raster's exact size is copied pixel for pixel:
    // sharpest, and much the fastest path of a software renderer. A size
    // that keeps changing (an animation) makes do with the nearest raster,
    // or a bucketed one when that is far off, until it holds still. Rasters
    // of the picture's own aspect and stretched ones stand in only for
    // their own kind.
    const int width = size.width, height = size.height;
    const bool stretched = height > 0;
    auto distance = [&](const Sized& r) { return std::abs(r.width - width) + std::abs(r.height - height); };
    Sized* nearest = nullptr;
    for (Sized& r : p.rasters) {
        if (r.width == width && r.height == height) {
            r.last_used = frame_;
            return r.tex;
        }
        if ((r.height > 0) != stretched) continue;
        if (!nearest || distance(r) < distance(*nearest)) nearest = &r;
    }
    if (!nearest) return rasterise(p, size);

    auto req = std::find_if(p.requests.begin(), p.requests.end(),
                            [&](const Request& r) { return r.width == width && r.height == height; });
    if (req == p.requests.end()) {
        p.requests.push_back({width, height, frame_, frame_});
        req = p.requests.end() - 1;
    } else if (req->last < frame_ - 1) {
        req->since = frame_;  // asked again after a pause: start counting anew
    }
    req->last = frame_;
    if (frame_ - req->since >= kSettleFrames) {
        p.requests.erase(req);
        return rasterise(p, size);
    }
    auto far_off = [](int have, int want) { return have < want * 0.8f || have > want * 2; };
    if (far_off(nearest->width, width) || (stretched && far_off(nearest->height, height))) {
        RasterSize b{bucket(float(width)), stretched ? bucket(float(height)) : 0};
        for (Sized& r : p.rasters)
            if (r.width == b.width && r.height == b.height) {
                r.last_used = frame_;
                return r.tex;
            }
        return rasterise(p, b);
    }
    nearest->last_used = frame_;
    return nearest->tex;
}

SpriteTexture TextureCache::from_disk(const std::string& path, RasterSize size) {
    SDL_Texture* t = nullptr;
    int w = 0, h = 0;
    RasterCache::Note note;
    // Read straight into the texture's memory: no buffer of our own. The
    // note comes with the header, before the pixels.
    auto into = [&](int rw, int rh, int& pitch) -> void* {
        t = SDL_CreateTexture(renderer_, texture_format(note.opaque > 0), SDL_TEXTUREACCESS_STREAMING, rw, rh);
        void* pixels = nullptr;
        if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return nullptr;
        w = rw;
        h = rh;
        return pixels;
    };
    bool hit = disk_->load_into(path, size, into, &note);
    if (t && w > 0) SDL_UnlockTexture(t);
    if (!hit || note.opaque < 0) {
        if (t) SDL_DestroyTexture(t);
        return {};
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    TexelBox box{std::clamp(note.x0, 0, w), std::clamp(note.y0, 0, h), std::clamp(note.x1, 0, w),
                 std::clamp(note.y1, 0, h)};
    return {{t, w, h, note.opaque > 0, next_texture_id()}, box};
}

bool TextureCache::start_raster(const Picture& p, RasterSize size, const std::string& job) {
    if (!kThreads) return false;
    try {
        pending_.emplace(job, std::async(std::launch::async, [path = p.path, size] {
                             return raster_of(rasterise_svg_in_bands(path, size.width, size.height));
                         }));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

SpriteTexture TextureCache::rasterise(Picture& p, RasterSize size) {
    const std::string job = p.path + '\n' + std::to_string(size.width) + 'x' + std::to_string(size.height);
    if (starting_only_) {
        if (!pending_.count(job) && !(disk_ && disk_->holds(p.path, size))) start_raster(p, size, job);
        return {};
    }
    SpriteTexture tex = disk_ ? from_disk(p.path, size) : SpriteTexture{};
    if (!tex) {
        MadeRaster made;
        if (auto it = pending_.find(job); it != pending_.end()) {
            // Started before: taken when drawn, not waited for while the
            // rest of the screen is asked for.
            if (prefetching_) return {};
            made = it->second.get();
            pending_.erase(it);
        } else {
            // No thread to be had: made now, as without prefetching.
            if (prefetching_ && start_raster(p, size, job)) return {};
            made = raster_of(rasterise_svg_in_bands(p.path, size.width, size.height));
        }
        if (SDL_Surface* surface = made.surface) {
            // Looked at once, for the texture and the disk's note alike;
            // the disk then takes the pixels as they are, after the upload.
            const Coverage c{made.opaque, made.visible};
            tex = make_texture(surface, c.opaque, c.visible);
            if (disk_ && frame_ < store_until_)
                disk_->keep(p.path, size, surface, {c.opaque ? 1 : 0, c.visible.x0, c.visible.y0, c.visible.x1, c.visible.y1});
            else
                SDL_FreeSurface(surface);
        }
    }
    if (!tex) {
        warn("cannot rasterise " + p.path + ": " + IMG_GetError());
        p.failed = true;
        return {};
    }
    p.rasters.push_back({size.width, size.height, tex, frame_});
    return tex;
}

SpriteTexture TextureCache::pixel_texture(const std::shared_ptr<const PixelImage>& pixels) {
    const PixelImage* key = pixels.get();
    auto it = runtime_.find(key);
    if (it != runtime_.end()) {
        // The same address may belong to a newer image once the old one died.
        if (it->second.source.lock().get() == key) {
            it->second.last_used = frame_;
            return it->second.tex;
        }
        free_ref(it->second.tex.ref);
        runtime_.erase(it);
    }
    const PixelImage& img = *pixels;
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < std::size_t(img.width) * img.height * 4) return {};
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) return {};
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    bool opaque = true;
    int x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t a = img.rgba[(std::size_t(y) * img.width + x) * 4 + 3];
            opaque = opaque && a == 255;
            if (a == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
    SpriteTexture tex{{t, img.width, img.height, opaque, next_texture_id()}, padded(x0, y0, x1, y1, img.width, img.height)};
    runtime_.emplace(key, Runtime{pixels, tex, frame_});
    return tex;
}

TextureRef TextureCache::rounded(int radius) {
    radius = std::clamp(radius, 1, kMaxRaster / 2 - 1);
    auto it = rounded_.find(radius);
    if (it != rounded_.end()) {
        it->second.last_used = frame_;
        return it->second.tex.ref;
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
            if (dx > 0 && dy > 0) cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            row[x] = (Uint32(std::lround(cover * 255)) << 24) | 0xffffffu;
        }
    }
    SpriteTexture tex = upload(s);
    if (tex) rounded_.emplace(radius, Sized{radius, 0, tex, frame_});
    return tex.ref;
}

void TextureCache::end_frame() {
    ++frame_;
    if (frame_ % kSweepEvery == 0) free_unused_since(frame_ - kKeepFrames);
}

void TextureCache::release_unused() {
    free_unused_since(frame_ - 1);
    // A raster started for the screen's first frame that it did not draw.
    for (auto& [_, job] : pending_) SDL_FreeSurface(job.get().surface);
    pending_.clear();
    // The next screen's first rasters are worth keeping, as start-up's are.
    store_until_ = frame_ + kStoreFrames;
}

void TextureCache::free_unused_since(long oldest) {
    for (auto& [_, p] : pictures_) {
        if (p.fixed.tex && p.fixed.last_used < oldest) free_ref(p.fixed.tex.ref);
        std::erase_if(p.requests, [&](const Request& r) { return r.last < frame_ - 1; });
        std::erase_if(p.rasters, [&](Sized& r) {
            if (r.last_used >= oldest) return false;
            free_ref(r.tex.ref);
            return true;
        });
    }
    sweep(runtime_, oldest);
    sweep(rounded_, oldest);
}

std::size_t TextureCache::texture_count() const {
    std::size_t n = runtime_.size() + rounded_.size();
    for (auto& [_, p] : pictures_) n += p.rasters.size() + (p.fixed.tex ? 1 : 0);
    return n;
}

}  // namespace platform
