#pragma once

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/render/raster_cache.h"
#include "platform/sdl/render/string_key.h"
#include "platform/sdl/render/texture_ref.h"
#include "platform/engine/sprite.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

class Resources;

// Texels [x0, x1) x [y0, y1) of a texture, y down.
struct TexelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// An ARGB8888 raster (nullptr when none could be made), whether all its
// pixels are opaque and the box of those that show.
struct MadeRaster {
    SDL_Surface* surface = nullptr;
    bool opaque = true;
    TexelBox visible;
};

// A picture's texture and the part of it worth drawing: every texel that is
// not fully transparent, with one clear texel around them so filtering at
// the edges sees the same neighbours. Armature parts are whole-figure
// pictures mostly empty, so this saves most of their fill.
struct SpriteTexture {
    TextureRef ref;
    TexelBox visible;
    explicit operator bool() const { return bool(ref); }
};

// Textures for images: picture files of the content folder (SVG rasterised
// at the size they are drawn at, stretched too when drawn at another aspect
// than their own, so they are copied pixel for pixel; PNG and JPEG as they
// are), pixels made at
// run time, and the corner pieces of rounded rectangles. Entries nobody drew
// for a while are freed in end_frame().
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, Resources& resources);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The sprite's texture for a picture drawn over about width_px x
    // height_px; `fit` when it keeps its aspect inside that box. Empty when
    // the picture cannot be read (logged once).
    SpriteTexture sprite(const Sprite& sprite, float width_px, float height_px, bool fit);
    // A white square of side 2 * radius_px + 2 with round corners of that
    // radius, drawn as nine slices; the two middle rows and columns stretch.
    TextureRef rounded(int radius_px);

    // While on, an SVG raster neither made yet nor on disk is started on a
    // thread of its own and sprite() gives nothing for it; the next call
    // for it takes the thread's result. A screen's first frame asks for all
    // its pictures this way first, so they are rasterised side by side.
    void set_prefetching(bool on) { prefetching_ = on; }
    // Whether rasters started on threads are still to be collected.
    bool rasterising() const { return !pending_.empty(); }

    // Keeps SVG rasters in `dir` across runs too; empty turns that off.
    void use_disk_cache(std::string dir);

    // Counts a drawn frame and frees what was not used recently.
    void end_frame();
    // Right after end_frame(): frees whatever that frame did not draw (the
    // artwork of a screen just left).
    void release_unused();
    std::size_t texture_count() const;

    // A raster width for a size that keeps changing: steps of a quarter
    // octave, so a growing picture is rasterised a few times, not each frame.
    static int bucket(float width_px);
    // Frames a size must hold before it gets a raster of exactly that width.
    static constexpr long kSettleFrames = 4;

private:
    struct Sized {
        int width = 0;
        int height = 0;  // 0: the picture's own aspect
        SpriteTexture tex;
        long last_used = 0;
    };
    // A size asked for without a raster of its own, and since when.
    struct Request {
        int width = 0;
        int height = 0;
        long since = 0;
        long last = 0;
    };
    struct Picture {
        bool loaded = false;
        bool failed = false;
        bool svg = false;
        std::string path;
        int natural_w = 0, natural_h = 0;
        Sized fixed;                  // PNG / JPEG
        std::vector<Sized> rasters;   // SVG, by size
        std::vector<Request> requests;
    };
    struct Runtime {
        std::weak_ptr<const PixelImage> source;
        SpriteTexture tex;
        long last_used = 0;
    };

    void free_unused_since(long oldest);
    SpriteTexture file_texture(std::string_view resource, float width_px, float height_px, bool fit);
    SpriteTexture svg_texture(Picture& p, RasterSize size);
    SpriteTexture rasterise(Picture& p, RasterSize size);
    // The raster kept on disk by an earlier run, or empty.
    SpriteTexture from_disk(const std::string& path, RasterSize size);
    SpriteTexture pixel_texture(const std::shared_ptr<const PixelImage>& pixels);
    void load(std::string_view resource, Picture& p);
    // Makes a texture of the surface and frees the surface.
    SpriteTexture upload(SDL_Surface* surface);
    // A texture of an ARGB8888 surface, which stays the caller's.
    SpriteTexture make_texture(SDL_Surface* argb, bool opaque, TexelBox visible);

    SDL_Renderer* renderer_;
    Resources& resources_;
    std::unique_ptr<RasterCache> disk_;
    long frame_ = 0;
    long store_until_;  // rasters made before this frame go to disk too
    std::unordered_map<std::string, Picture, StringKeyHash, StringKeyEqual> pictures_;
    std::unordered_map<const PixelImage*, Runtime> runtime_;
    std::unordered_map<int, Sized> rounded_;
    bool prefetching_ = false;
    // Rasters under way, by path and size.
    std::unordered_map<std::string, std::future<MadeRaster>> pending_;
};

}  // namespace platform
