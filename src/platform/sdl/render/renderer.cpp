#include "platform/sdl/render/renderer.h"

#include <SDL2/SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/render/font_finder.h"
#include "platform/sdl/render/pixel_rects.h"
#include "platform/sdl/render/premultiplied_blend.h"
#include "platform/sdl/render/turned_blend.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/fnv_hash.h"

namespace platform {
namespace {

// How much darker a button's image is while it is held.
constexpr float kPressedShade = 0.78f;

Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color to_sdl(const Color& c, float alpha, float shade = 1.0f) {
    return {channel(c.r * shade), channel(c.g * shade), channel(c.b * shade), channel(c.a * alpha)};
}

float axis_length(float x, float y) { return std::sqrt(x * x + y * y); }

// SDL turns axis-aligned quads into rectangle copies, and the software
// renderer truncates a fractional rectangle's position and size separately,
// which leaves a row of background between neighbouring quads. On whole
// pixels both paths agree, and edges stay crisp.
bool axis_aligned(const Affine& m) { return m.b == 0 && m.c == 0; }
SDL_FPoint snapped(Vec2 p) { return {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)}; }

// m only rotates and scales (no shear, no mirror), as SDL_RenderCopyExF can.
bool rotate_and_scale(const Affine& m) {
    float lx = axis_length(m.a, m.b), ly = axis_length(m.c, m.d);
    return lx > 0 && ly > 0 && std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * lx * ly && m.a * m.d - m.b * m.c < 0;
}

// The software renderer reads a vertex's texel back as int(u * size), and
// t / size * size may come out a hair below t; a quarter texel more always
// gives t, so neighbouring cells and sub-rectangles meet on the right texel.
float texel_coord(float t, int size) {
    float whole = std::floor(t + 1e-3f);
    return whole >= float(size) ? 1.0f : (whole + 0.25f) / float(size);
}

// The software rasteriser multiplies a texel coordinate by twice a
// triangle's area in half pixels in 32 bits: about 4 x cell area (px) x the
// texture's size. Half of INT_MAX leaves room for its rounding of corners.
constexpr double kTriangleBudget = double(1 << 30);

// Longest cell side, in pixels, for a texture whose coordinates reach `texels`.
float cell_side_px(int texels) { return float(std::sqrt(kTriangleBudget / (4.0 * std::max(1, texels)))); }

// Lines ordered by `at`, texels monotonic along them: splits every gap longer
// than max_len into equal parts, on whole texels where the gap spans enough
// of them, so each part maps its texels exactly as the whole gap did.
template <class Line>
void refine(std::vector<Line>& lines, float max_len) {
    if (lines.size() < 2 || !(max_len > 0) || !std::isfinite(max_len)) return;
    std::vector<Line> out{lines.front()};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line a = lines[i - 1], b = lines[i];
        // Bounded: callers trim to the target first.
        float parts = std::min(4096.0f, std::ceil(std::fabs(b.at - a.at) / max_len));
        float span = b.texel - a.texel;
        for (int k = 1; k < parts; ++k) {
            float f = float(k) / parts;
            Line mid{a.at + (b.at - a.at) * f, a.texel + span * f};
            if (std::fabs(span) >= parts) {
                mid.texel = std::round(mid.texel);
                mid.at = a.at + (b.at - a.at) * (mid.texel - a.texel) / span;
            }
            out.push_back(mid);
        }
        out.push_back(b);
    }
    lines = std::move(out);
}

// Keeps the lines within [lo, hi] of `at`, plus the partial gaps at both
// ends cut on a whole texel just outside (within `slack` of the range), so
// a huge rotated quad is split only where it can show.
template <class Line>
void trim(std::vector<Line>& lines, float lo, float hi, float slack) {
    if (lines.size() < 2) return;
    bool descending = lines.front().at > lines.back().at;
    if (descending) std::reverse(lines.begin(), lines.end());
    // Where the gap from `inside` to `outside` leaves the range at `at`.
    auto cut = [slack](const Line& inside, const Line& outside, float at) {
        float span = outside.at - inside.at, texels = outside.texel - inside.texel;
        Line exact{at, inside.texel + texels * (at - inside.at) / span};
        if (texels == 0) return exact;
        float whole = texels > 0 ? std::ceil(exact.texel) : std::floor(exact.texel);
        if ((whole - outside.texel) * texels > 0) whole = outside.texel;
        Line snapped{inside.at + span * (whole - inside.texel) / texels, whole};
        // A texel magnified beyond the slack is cut exactly instead.
        return std::fabs(snapped.at - at) <= slack ? snapped : exact;
    };
    std::vector<Line> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        bool has_next = i + 1 < lines.size();
        if (l.at >= lo && l.at <= hi) {
            if (i > 0 && lines[i - 1].at < lo) out.push_back(cut(l, lines[i - 1], lo));
            out.push_back(l);
            if (has_next && lines[i + 1].at > hi) out.push_back(cut(l, lines[i + 1], hi));
        } else if (has_next && l.at < lo && lines[i + 1].at > hi) {
            // One gap spans the whole range.
            out.push_back(cut(lines[i + 1], l, lo));
            out.push_back(cut(l, lines[i + 1], hi));
        }
    }
    lines = std::move(out);
    if (descending) std::reverse(lines.begin(), lines.end());
}

// The pixels within [x0, x1) x [y0, y1), one more all round for filtering
// and rounding.
SDL_Rect pixel_box(float x0, float y0, float x1, float y1) {
    int l = int(std::floor(x0)) - 1, t = int(std::floor(y0)) - 1;
    return {l, t, int(std::ceil(x1)) + 1 - l, int(std::ceil(y1)) + 1 - t};
}

// What one node draws: its first enabled picture and text, its scroll view,
// whether a button on it is held; `alpha` takes in its groups'.
struct NodeLook {
    const Image* image = nullptr;
    const Text* text = nullptr;
    const ScrollView* scroll = nullptr;
    bool pressed = false;
};

NodeLook look_of(const Node& node, float& alpha) {
    NodeLook look;
    for (const auto& c : node.components()) {
        Component* comp = c.get();
        if (auto* g = dynamic_cast<Group*>(comp)) {
            if (g->enabled()) alpha *= g->alpha;
        } else if (auto* i = dynamic_cast<Image*>(comp)) {
            if (!look.image && i->enabled()) look.image = i;
        } else if (auto* t = dynamic_cast<Text*>(comp)) {
            if (!look.text && t->enabled()) look.text = t;
        } else if (auto* b = dynamic_cast<Button*>(comp)) {
            look.pressed = look.pressed || b->pressed;
        } else if (auto* sv = dynamic_cast<ScrollView*>(comp)) {
            if (sv->enabled()) look.scroll = sv;
        }
    }
    return look;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::create(SDL_Renderer* sdl, Resources& resources, std::string& error) {
#ifdef __GLIBC__
    // One heap for every thread: each thread that rasterises a picture
    // would otherwise get a heap of its own, keeping megabytes of freed
    // pixels at its top, which malloc_trim does not return. Pictures
    // mapped on their own go back to the system when freed; left to glibc,
    // the first big one freed would keep every later one in the heap.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
    const char* dir = std::getenv("VELUNORA_FONT_DIR");
    auto fonts = find_fonts(dir ? dir : "", error);
    if (!fonts) return nullptr;
    auto texts = TextRenderer::create(sdl, *fonts, error);
    if (!texts) return nullptr;
    return std::make_unique<Renderer>(sdl, resources, std::move(texts));
}

Renderer::Renderer(SDL_Renderer* sdl, Resources& resources, std::unique_ptr<TextRenderer> texts)
    : sdl_(sdl),
      resources_(resources),
      textures_(sdl, resources),
      texts_(std::move(texts)),
      turned_(sdl),
      layers_(sdl),
      backdrop_(sdl) {
    vertices_.reserve(4096);
    indices_.reserve(6144);
    SDL_RendererInfo info{};
    bool known = SDL_GetRendererInfo(sdl, &info) == 0;
    software_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    targets_ = known && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
}

Renderer::~Renderer() {
    if (canvas_) SDL_DestroyTexture(canvas_);
}

bool Renderer::draw(Engine& engine) {
    // The canvas-to-pixel map is affine; read it off the engine once.
    Vec2 o = engine.canvas_to_pixel({0, 0});
    Vec2 ex = engine.canvas_to_pixel({1, 0});
    Vec2 ey = engine.canvas_to_pixel({0, 1});
    to_pixels_ = {ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y};
    canvas_scale_ = engine.canvas_scale();
    SDL_SetRenderTarget(sdl_, nullptr);
    if (SDL_GetRendererOutputSize(sdl_, &output_w_, &output_h_) != 0) output_w_ = output_h_ = 0;
    const int target_w = output_w_, target_h = output_h_;
    letterboxed_ = viewport_ && (viewport_->x != 0 || viewport_->y != 0 || viewport_->w != output_w_ ||
                                 viewport_->h != output_h_);
    if (letterboxed_) {
        output_w_ = viewport_->w;
        output_h_ = viewport_->h;
    }

    // The first frame from a picture: this run's size kept by the last run
    // (it fills a whole window), else the build's launch image.
    if (!drawn_before_ && snapshot_) {
        // The screen's pictures start rasterising on threads first, so
        // showing a picture of it makes its own first frame no later.
        textures_.set_prefetching(true);
        textures_.set_starting_only(true);
        pictures_only_ = true;
        for (Node* root : {&engine.screen_root(), &engine.kept_root()})
            prefetch(*root, root->local_to_canvas(), root->size(), 1.0f);
        pictures_only_ = false;
        textures_.set_starting_only(false);
        textures_.set_prefetching(false);
        snapshot_keys_ = snapshot_->key(engine, output_w_, output_h_, background);
        bool shown = !letterboxed_ && snapshot_->show(sdl_, snapshot_keys_, output_w_, output_h_);
        bool scaled = false;
        if (!shown) {
            shown = snapshot_->show_launch(sdl_, snapshot_keys_,
                                           letterboxed_ ? *viewport_ : SDL_Rect{0, 0, output_w_, output_h_}, &scaled);
            if (shown && letterboxed_) paint_letterbox();
        }
        if (shown) {
            // The textures come with the second frame, which paints all.
            // A launch image of another size is only near: that frame is
            // kept for the next start at this size.
            drawn_before_ = true;
            if (!scaled) snapshot_keys_ = {};
            repaint_ = true;
            return true;
        }
    }
    scene_drawn_ = true;
    direct_ = direct_surface(target_w, target_h);
    clips_.clear();
    ops_.clear();
    vertices_.clear();
    indices_.clear();
    batch_texture_ = nullptr;
    batch_id_ = 0;
    last_turns_.swap(turns_);
    turns_.clear();
    coarse_turn_ = false;
    space_ = {0, 0, output_w_, output_h_};
    layer_builds_.clear();
    if (engine.current_screen() != drawn_screen_) {
        textures_.set_prefetching(true);
        for (Node* root : {&engine.screen_root(), &engine.kept_root()})
            prefetch(*root, root->local_to_canvas(), root->size(), 1.0f);
        textures_.set_prefetching(false);
    }
    for (Node* root : {&engine.screen_root(), &engine.kept_root()})
        draw_node(*root, root->local_to_canvas(), root->size(), 1.0f);
    end_op();
    if (coarse_turn_) engine.request_redraw();
    layers_.end_frame();
    textures_.end_frame();
    texts_->end_frame();
    // A screen's artwork goes with it: once the next screen has drawn, what
    // it did not draw is freed (it comes back from the disk cache if needed).
    const bool new_screen = engine.current_screen() != drawn_screen_;
    if (new_screen) {
        textures_.release_unused();
        texts_->release_unused();
        turned_.clear();
        backdrop_.clear();
        trim_ = true;
        drawn_screen_ = engine.current_screen();
    }
#ifdef __GLIBC__
    // Give the freed pixels back to the system, not only to the heap: once
    // the screen changed, and again once its rasters from threads are in.
    if (trim_ && (new_screen || textures_.rasters_under_way() == 0)) {
        malloc_trim(0);
        trim_ = new_screen;
    }
#endif

    // The very first frame goes straight to the target, sooner on screen;
    // the canvas pays from the second on.
    bool fresh = drawn_before_ && ensure_canvas();
    drawn_before_ = true;
    std::vector<DamageTracker::Drawn> frame;
    frame.reserve(ops_.size());
    for (const Op& op : ops_) frame.push_back({op.hash, op.bounds, op.whole});
    // Painting straight on the target, a new size, or pixels it may have
    // lost, mean painting it all again.
    bool direct = software_ && !canvas_;
    bool everything = fresh || repaint_ || !canvas_;
    if (direct) everything = fresh || repaint_ || recopy_ || target_w != copied_w_ || target_h != copied_h_;
    track_still(damage_.same_start(frame), everything || new_screen);
    std::vector<SDL_Rect> areas = damage_.advance(std::move(frame), output_w_, output_h_, everything);
    repaint_ = false;

    build_layers();
    turned_.end_frame();
    if (areas.empty() && !recopy_) return false;
    // Painted on the target, only the letterbox may need painting again; a
    // canvas goes over whole, as renderers with one present a back buffer
    // that is lost each frame.
    bool copy_all = everything || recopy_ || canvas_ != nullptr;
    recopy_ = false;

    // Rotated copies the areas need are turned before painting: making one
    // switches the render target.
    for (const Op& op : ops_)
        if (op.turned && std::any_of(areas.begin(), areas.end(),
                                     [&](const SDL_Rect& a) { return SDL_HasIntersection(&a, &op.bounds); }))
            make_turned(op);
    const std::size_t kept = keep_backdrop();

    if (canvas_) SDL_SetRenderTarget(sdl_, canvas_);
    else if (letterboxed_) SDL_RenderSetViewport(sdl_, &*viewport_);
    for (const SDL_Rect& a : areas) paint(a, ops_.size(), kept);
    if (!canvas_ && letterboxed_) SDL_RenderSetViewport(sdl_, nullptr);
    if (canvas_) {
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl_, canvas_, nullptr, letterboxed_ ? &*viewport_ : nullptr);
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    if (letterboxed_ && copy_all) paint_letterbox();
    copied_w_ = target_w;
    copied_h_ = target_h;
    return true;
}

void Renderer::paint_letterbox() {
    SDL_RenderSetViewport(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) return;
    const SDL_Rect& v = *viewport_;
    const SDL_Rect bars[] = {
        {0, 0, v.x, h}, {v.x + v.w, 0, w - v.x - v.w, h}, {v.x, 0, v.w, v.y}, {v.x, v.y + v.h, v.w, h - v.y - v.h}};
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_Color c = to_sdl(letterbox, 1);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    for (const SDL_Rect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(sdl_, &b);
}

void Renderer::use_start_snapshot(std::string dir, std::string launch_dir) {
    if (dir.empty() && launch_dir.empty()) {
        snapshot_ = nullptr;
        return;
    }
    snapshot_ = std::make_unique<StartSnapshot>(std::move(dir), texts_->identity(), resources_);
    snapshot_->use_launch_images(std::move(launch_dir));
}

void Renderer::after_present() {
    if (!snapshot_ || !snapshot_keys_.frame || !scene_drawn_) return;
    if (!letterboxed_) {
        // From the second frame on the picture is the canvas's.
        if (canvas_) SDL_SetRenderTarget(sdl_, canvas_);
        snapshot_->store(sdl_, snapshot_keys_, output_w_, output_h_);
        if (canvas_) SDL_SetRenderTarget(sdl_, nullptr);
    }
    snapshot_keys_ = {};
}

SDL_Surface* Renderer::direct_surface(int target_w, int target_h) const {
    if (!software_ || canvas_) return nullptr;
    SDL_Surface* s = target_surface_;
    if (!s)
        if (SDL_Window* w = SDL_RenderGetWindow(sdl_)) s = SDL_GetWindowSurface(w);
    if (!s || s->w != target_w || s->h != target_h || s->format->BytesPerPixel != 4 ||
        s->format->Rmask != 0xff0000 || s->format->Gmask != 0xff00 || s->format->Bmask != 0xff)
        return nullptr;
    return s;
}

void Renderer::blend_onto_target(const std::vector<Uint32>& pixels, int w, const std::vector<SDL_Rect>& parts,
                                 int x0, int y0, SDL_Color color, const SDL_Rect& clip) {
    // What SDL queued goes first, then the pixels are ours.
    SDL_RenderFlush(sdl_);
    if (SDL_MUSTLOCK(direct_) && SDL_LockSurface(direct_) != 0) return;
    // Ops are in the screen's pixels; the screen may sit inside the target.
    const int ox = letterboxed_ ? viewport_->x : 0, oy = letterboxed_ ? viewport_->y : 0;
    const SDL_Rect screen = intersection(clip, {0, 0, output_w_, output_h_});
    const int pitch = direct_->pitch / 4;
    const Modulation mod(color);
    for (const SDL_Rect& part : parts) {
        SDL_Rect r = intersection({x0 + part.x, y0 + part.y, part.w, part.h}, screen);
        if (empty(r)) continue;
        const Uint32* src = pixels.data() + std::size_t(r.y - y0) * std::size_t(w) + std::size_t(r.x - x0);
        Uint32* dst = static_cast<Uint32*>(direct_->pixels) + std::size_t(r.y + oy) * std::size_t(pitch) +
                      std::size_t(r.x + ox);
        blend_premultiplied(src, w, dst, pitch, r.w, r.h, mod);
    }
    if (SDL_MUSTLOCK(direct_)) SDL_UnlockSurface(direct_);
}

bool Renderer::copy_backdrop(const SDL_Rect& area) {
    const std::vector<Uint32>& px = backdrop_.pixels();
    const SDL_Rect r = intersection(area, {0, 0, output_w_, output_h_});
    if (px.empty() || empty(r)) return !px.empty();
    SDL_RenderFlush(sdl_);
    if (SDL_MUSTLOCK(direct_) && SDL_LockSurface(direct_) != 0) return false;
    const int ox = letterboxed_ ? viewport_->x : 0, oy = letterboxed_ ? viewport_->y : 0;
    const int pitch = direct_->pitch / 4;
    // Plain row copies: SDL's own copy streams past the cache, and the
    // layers blended next would read these pixels back from memory.
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(static_cast<Uint32*>(direct_->pixels) + std::size_t(y + oy) * std::size_t(pitch) +
                        std::size_t(r.x + ox),
                    px.data() + std::size_t(y) * std::size_t(output_w_) + std::size_t(r.x),
                    std::size_t(r.w) * 4);
    if (SDL_MUSTLOCK(direct_)) SDL_UnlockSurface(direct_);
    return true;
}

bool Renderer::ensure_canvas() {
    // The software renderer's target is the window's own surface, which
    // keeps its pixels between frames: painted there, changes need no
    // canvas, and no full-screen copy from one to the target.
    if (software_) {
        bool resized = canvas_w_ != output_w_ || canvas_h_ != output_h_;
        canvas_w_ = output_w_;
        canvas_h_ = output_h_;
        return resized;
    }
    if (canvas_ && canvas_w_ == output_w_ && canvas_h_ == output_h_) return false;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
    canvas_w_ = output_w_;
    canvas_h_ = output_h_;
    if (!targets_ || output_w_ <= 0 || output_h_ <= 0) return true;
    // In the window's own format the copy to it is a plain row copy.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* w = SDL_RenderGetWindow(sdl_)) {
        Uint32 f = SDL_GetWindowPixelFormat(w);
        if (f != SDL_PIXELFORMAT_UNKNOWN) format = f;
    }
    canvas_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, output_w_, output_h_);
    // Without a canvas every frame is painted whole on the target.
    return true;
}

std::uint64_t Renderer::first_ops_hash(std::size_t n) const {
    FnvHash h;
    for (std::size_t i = 0; i < n && i < ops_.size(); ++i) {
        h.add(ops_[i].hash);
        h.add(ops_[i].bounds);
    }
    return h.h;
}

void Renderer::track_still(std::size_t same, bool anew) {
    // A new screen or size changes every op without anything moving.
    if (anew) {
        still_ = last_still_ = 0;
        low_still_ = window_low_ = SIZE_MAX;
        low_frames_ = kLowStillFrames;
        return;
    }
    if (same >= ops_.size()) return;  // nothing changed
    last_still_ = still_;
    still_ = same;
    // The fewest over this run of frames and the one before.
    window_low_ = std::min(window_low_, same);
    low_still_ = std::min(low_still_, same);
    if (--low_frames_ <= 0) {
        low_still_ = window_low_;
        window_low_ = SIZE_MAX;
        low_frames_ = kLowStillFrames;
    }
}

std::size_t Renderer::keep_backdrop() {
    // Other renderers blend cheaply, and a canvas is copied whole anyway.
    if (!software_ || !targets_ || canvas_) return 0;
    std::size_t kept = backdrop_.count();
    if (kept > 0 && !(kept <= ops_.size() && backdrop_.holds(kept, first_ops_hash(kept), output_w_, output_h_)))
        kept = 0;
    // What stayed the same over the last three frames and lately: more than
    // one op, and more than it holds (a fade under the sphere ended), is
    // worth painting anew.
    std::size_t still = std::min({still_, last_still_, low_still_});
    // Scroll layers and turned pictures kept in memory are blended onto the
    // window's pixels, not into a texture: the backdrop ends below them.
    if (direct_)
        for (std::size_t i = 0; i < still; ++i)
            if (ops_[i].layer || ops_[i].turned) still = i;
    if (still < 2 || still <= kept) return kept;
    // Its turned pictures are made before it switches the target.
    for (std::size_t i = 0; i < still; ++i) {
        const Op& op = ops_[i];
        if (op.turned) make_turned(op);
    }
    // In the target's own format, so copying it is a plain row copy.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* w = SDL_RenderGetWindow(sdl_)) {
        Uint32 f = SDL_GetWindowPixelFormat(w);
        if (f != SDL_PIXELFORMAT_UNKNOWN) format = f;
    }
    if (!backdrop_.begin(output_w_, output_h_, format)) return 0;
    paint({0, 0, output_w_, output_h_}, still, 0);
    backdrop_.finish(still, first_ops_hash(still), direct_ != nullptr);
    return still;
}

void Renderer::paint(const SDL_Rect& area, std::size_t end, std::size_t kept) {
    // Nothing under the last op that paints the whole area opaque shows.
    std::size_t first = end;
    while (first > 0 && !contains(ops_[first - 1].cover, area)) --first;
    if (kept > 0 && first <= kept) {
        // That op is one the backdrop holds, or none is: the backdrop
        // covers all.
        if (!(direct_ && copy_backdrop(area))) {
            SDL_RenderSetClipRect(sdl_, &area);
            SDL_RenderCopy(sdl_, backdrop_.texture(), &area, &area);
        }
        first = kept;
    } else if (first == 0) {
        SDL_RenderSetClipRect(sdl_, &area);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_Color bg = to_sdl(background, 1);
        SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
        SDL_RenderFillRect(sdl_, &area);
    } else {
        --first;
    }
    for (std::size_t i = first; i < end; ++i)
        if (SDL_HasIntersection(&ops_[i].bounds, &area)) play(ops_[i], area);
}

void Renderer::play(const Op& op, const SDL_Rect& area) {
    SDL_Rect clip = op.clipped ? intersection(op.clip, area) : area;
    if (empty(clip)) return;
    SDL_RenderSetClipRect(sdl_, &clip);
    if (op.layer) {
        const ScrollLayers::Layer* l = layers_.find(op.layer);
        if (l && direct_ && !l->pixels.empty()) {
            blend_onto_target(l->pixels, l->w, l->parts, int(op.dst.x), int(op.dst.y), {255, 255, 255, 255}, clip);
        } else if (l && l->texture) {
            for (const SDL_Rect& part : l->parts) {
                SDL_Rect at{int(op.dst.x) + part.x, int(op.dst.y) + part.y, part.w, part.h};
                if (SDL_HasIntersection(&at, &clip)) SDL_RenderCopy(sdl_, l->texture, &part, &at);
            }
        }
        return;
    }
    if (op.upright && !turned_.find(op.turned) && play_pieces(op, clip)) return;
    const TurnedCopies::Turned* t = op.turned ? turned_.find(op.turned) : nullptr;
    if (t && !t->texture && direct_) {
        blend_onto_target(t->pixels, t->w, t->parts, int(op.dst.x) - t->ox, int(op.dst.y) - t->oy, op.color, clip);
        return;
    }
    if (t && t->texture) {
        SDL_SetTextureColorMod(t->texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(t->texture, op.color.a);
        for (const SDL_Rect& part : t->parts) {
            SDL_Rect at{int(op.dst.x) - t->ox + part.x, int(op.dst.y) - t->oy + part.y, part.w, part.h};
            if (SDL_HasIntersection(&at, &clip)) SDL_RenderCopy(sdl_, t->texture, &part, &at);
        }
        return;
    }
    if (op.rotated) {
        // SDL records the modulation with the queued copy; undo it for the
        // geometry that follows.
        SDL_SetTextureBlendMode(op.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_RenderCopyExF(sdl_, op.texture, &op.src, &op.dst, op.angle, nullptr, SDL_FLIP_NONE);
        SDL_SetTextureColorMod(op.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(op.texture, 255);
        return;
    }
    SDL_BlendMode mode = op.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    // SDL records the mode with each queued draw, so one texture may be
    // copied opaque and blended within a frame.
    if (op.texture)
        SDL_SetTextureBlendMode(op.texture, mode);
    else
        SDL_SetRenderDrawBlendMode(sdl_, mode);
    SDL_RenderGeometry(sdl_, op.texture, vertices_.data() + op.v0, op.v1 - op.v0, indices_.data() + op.i0,
                       op.i1 - op.i0);
}

void Renderer::make_turned(const Op& op) {
    // A picture still turning comes to a new angle each frame: turning it
    // whole each time costs several full-screen copies, its pieces far less.
    if (op.upright && !turned_.find(op.turned)) {
        if (turned_.make(op.upright, op.texture, op.src, int(op.dst.w), int(op.dst.h), 0, direct_ != nullptr)) return;
    }
    turned_.make(op.turned, op.texture, op.src, int(op.dst.w), int(op.dst.h), op.angle, direct_ != nullptr);
}

bool Renderer::play_pieces(const Op& op, const SDL_Rect& clip) {
    const TurnedCopies::Turned* t = turned_.find(op.upright);
    if (!t || t->pieces.empty()) return false;
    if (!t->texture) return direct_ && turn_onto_target(*t, op, clip);
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t->texture, op.color.r, op.color.g, op.color.b);
    SDL_SetTextureAlphaMod(t->texture, op.color.a);
    // Each piece turns about the whole picture's centre.
    const float cx = op.dst.x + op.dst.w / 2, cy = op.dst.y + op.dst.h / 2;
    const double rad = op.angle * 3.14159265358979 / 180.0;
    const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
    for (const SDL_Rect& p : t->pieces) {
        SDL_FRect at{op.dst.x - float(t->ox) + float(p.x), op.dst.y - float(t->oy) + float(p.y), float(p.w),
                     float(p.h)};
        // Where the turned piece lands, to skip those outside the clip.
        const float px = at.x + at.w / 2 - cx, py = at.y + at.h / 2 - cy;
        const float mx = cx + px * cs - py * sn, my = cy + px * sn + py * cs;
        const float r = std::sqrt(at.w * at.w + at.h * at.h) / 2 + 2;
        SDL_Rect reach = pixel_box(mx - r, my - r, mx + r, my + r);
        if (!SDL_HasIntersection(&reach, &clip)) continue;
        SDL_FPoint centre{cx - at.x, cy - at.y};
        SDL_RenderCopyExF(sdl_, t->texture, &p, &at, op.angle, &centre, SDL_FLIP_NONE);
    }
    return true;
}

bool Renderer::turn_onto_target(const TurnedCopies::Turned& t, const Op& op, const SDL_Rect& clip) {
    SDL_RenderFlush(sdl_);
    if (SDL_MUSTLOCK(direct_) && SDL_LockSurface(direct_) != 0) return false;
    const int ox = letterboxed_ ? viewport_->x : 0, oy = letterboxed_ ? viewport_->y : 0;
    const int pitch = direct_->pitch / 4;
    Uint32* screen_pixels = static_cast<Uint32*>(direct_->pixels) + std::ptrdiff_t(oy) * pitch + ox;
    const Turn turn{op.dst.x - float(t.ox), op.dst.y - float(t.oy), op.dst.x + op.dst.w / 2,
                    op.dst.y + op.dst.h / 2, op.angle};
    const SDL_Rect shown = intersection(clip, {0, 0, output_w_, output_h_});
    for (const SDL_Rect& piece : t.pieces)
        blend_turned(t.pixels.data(), t.w, t.blocks, piece, turn, op.color, screen_pixels, pitch, shown);
    if (SDL_MUSTLOCK(direct_)) SDL_UnlockSurface(direct_);
    return true;
}

void Renderer::draw_node(const Node& node, const Affine& to_canvas, Vec2 size, float alpha) {
    if (!node.active_self() || node.destroying()) return;
    const auto [image, text, scroll, pressed] = look_of(node, alpha);
    // Nothing under a fully transparent group can show.
    if (alpha <= 0.0f) return;

    Affine m = to_pixels_ * to_canvas;
    if (image) draw_image(node, size, *image, m, alpha, pressed);
    if (text) draw_text(node, size, *text, m, alpha);
    if (node.children().empty()) return;
    Vec2 pivot = node.rect.pivot;
    if (scroll) push_clip(m, -pivot.x * size.x, -pivot.y * size.y, (1 - pivot.x) * size.x, (1 - pivot.y) * size.y);
    // Layers only where blending is dear: other renderers blend cheaply.
    bool layered = scroll && scroll->content && software_ && targets_ && !in_layer_;
    for (const auto& child : node.children()) {
        Vec2 child_size;
        Affine local = child->placement(size, pivot, &child_size);
        if (layered && child.get() == scroll->content)
            draw_layer(*child, to_canvas * local, child_size, alpha);
        else
            draw_node(*child, to_canvas * local, child_size, alpha);
    }
    if (scroll) pop_clip();
}

void Renderer::prefetch(const Node& node, const Affine& to_canvas, Vec2 size, float alpha) {
    // The walk of draw_node(), asking for what it would draw and no more.
    if (!node.active_self() || node.destroying()) return;
    const NodeLook look = look_of(node, alpha);
    const Image* image = look.image;
    const Text* text = look.text;
    if (alpha <= 0.0f) return;
    Affine m = to_pixels_ * to_canvas;
    if (image && !image->sprite.empty() && image->fill_amount > 0.0f && image->color.a * alpha > 0.0f &&
        size.x > 0 && size.y > 0)
        textures_.sprite(image->sprite, size.x * axis_length(m.a, m.b), size.y * axis_length(m.c, m.d),
                         image->preserve_aspect);
    TextStyle style;
    if (text && !pictures_only_ && text_style(size, *text, alpha, style)) texts_->text(text->content, style);
    for (const auto& child : node.children()) {
        Vec2 child_size;
        Affine local = child->placement(size, node.rect.pivot, &child_size);
        prefetch(*child, to_canvas * local, child_size, alpha);
    }
}

void Renderer::draw_layer(const Node& content, const Affine& to_canvas, Vec2 size, float alpha) {
    end_op();
    // The contents are recorded with their origin on pixel (0, 0), so what
    // they draw does not depend on the offset, which moves the layer whole.
    Vec2 origin = (to_pixels_ * to_canvas).apply({0, 0});
    SDL_Rect viewport = clips_.empty() ? space_ : clips_.back();
    const int ox = int(std::lround(origin.x)), oy = int(std::lround(origin.y));
    SDL_Rect seen{viewport.x - ox, viewport.y - oy, viewport.w, viewport.h};
    ScrollLayers::Layer& layer = layers_.at(reinterpret_cast<std::uintptr_t>(&content));
    // The layer holds the contents around the viewport, a viewport's size
    // on each side, and moves its window once the viewport leaves it.
    if (!contains(layer.window, seen))
        layer.window = {seen.x - seen.w, seen.y - seen.h, 3 * seen.w, 3 * seen.h};

    // Busy contents are drawn as usual for a while before the next look.
    if (layer.skip > 0) {
        --layer.skip;
        draw_node(content, to_canvas, size, alpha);
        return;
    }
    const Affine saved_pixels = to_pixels_;
    const SDL_Rect saved_space = space_;
    std::vector<SDL_Rect> saved_clips;
    saved_clips.swap(clips_);
    const std::size_t first_op = ops_.size(), first_vertex = vertices_.size(), first_index = indices_.size();
    // Without the translations the same contents give the very same ops at
    // any offset (subtracting the origin would leave float noise that
    // flips roundings).
    Affine still = to_canvas;
    still.tx = still.ty = 0;
    to_pixels_.tx = to_pixels_.ty = 0;
    space_ = layer.window;
    in_layer_ = true;
    draw_node(content, still, size, alpha);
    end_op();
    in_layer_ = false;
    to_pixels_ = saved_pixels;
    space_ = saved_space;
    clips_.swap(saved_clips);

    std::vector<Op> inner(ops_.begin() + long(first_op), ops_.end());
    ops_.resize(first_op);
    if (inner.empty()) return;
    SDL_Rect extent{};
    FnvHash h;
    for (const Op& op : inner) {
        extent = bounding(extent, op.bounds);
        h.add(op.hash);
        h.add(op.bounds);
    }
    // Contents that change frame after frame (an animation inside) would
    // paint the layer anew each time: they are drawn as usual then.
    bool changed = h.h != layer.last_hash;
    bool busy = changed && layer.changed_last;
    layer.changed_last = changed;
    layer.last_hash = h.h;
    if (busy) {
        layer.skip = ScrollLayers::kBusyFrames;
        vertices_.resize(first_vertex);
        indices_.resize(first_index);
        draw_node(content, to_canvas, size, alpha);
        return;
    }
    // The layer's texel (0, 0) is the extent's corner.
    for (Op& op : inner) {
        for (int i = op.v0; i < op.v1 && !op.rotated; ++i) {
            vertices_[std::size_t(i)].position.x -= float(extent.x);
            vertices_[std::size_t(i)].position.y -= float(extent.y);
        }
        op.dst.x -= float(extent.x);
        op.dst.y -= float(extent.y);
        for (SDL_Rect* r : {&op.clip, &op.bounds, &op.cover}) {
            r->x -= extent.x;
            r->y -= extent.y;
        }
    }
    std::uint64_t key = reinterpret_cast<std::uintptr_t>(&content);
    if (layer.hash != h.h || layer.w != extent.w || layer.h != extent.h || !layer.ready(direct_ != nullptr))
        layer_builds_.push_back({key, h.h, std::move(inner)});
    Op op;
    op.layer = key;
    op.dst = {float(ox + extent.x), float(oy + extent.y), float(extent.w), float(extent.h)};
    op.bounds = {ox + extent.x, oy + extent.y, extent.w, extent.h};
    FnvHash oh;
    oh.add(h.h);
    oh.add(op.bounds);
    op.hash = oh.h;
    add_op(op);
}

void Renderer::build_layers() {
    for (LayerBuild& b : layer_builds_) {
        for (const Op& op : b.ops)
            if (op.turned) make_turned(op);
        SDL_Rect extent{};
        for (const Op& op : b.ops) extent = bounding(extent, op.bounds);
        ScrollLayers::Layer& layer = layers_.at(b.key);
        if (!layers_.begin(layer, extent.x + extent.w, extent.y + extent.h)) continue;
        // Ops are already shifted so the extent starts at (0, 0).
        SDL_Rect all{0, 0, layer.w, layer.h};
        for (const Op& op : b.ops) play(op, all);
        layers_.finish(layer, b.hash, direct_ != nullptr);
    }
    layer_builds_.clear();
    SDL_SetRenderTarget(sdl_, nullptr);
}

void Renderer::draw_image(const Node& node, Vec2 size, const Image& image, const Affine& m, float alpha,
                          bool pressed) {
    float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
    if (fill <= 0.0f || image.color.a * alpha <= 0.0f) return;
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 p = node.rect.pivot;
    float x0 = -p.x * size.x, y0 = -p.y * size.y;
    float x1 = x0 + size.x, y1 = y0 + size.y;
    SDL_Color c = to_sdl(image.color, alpha, pressed ? kPressedShade : 1.0f);

    if (image.sprite.empty()) {
        float cut = x0 + fill * size.x;
        float px_per_unit = std::max(axis_length(m.a, m.b), axis_length(m.c, m.d));
        if (image.corner_radius * px_per_unit >= 0.5f) {
            draw_rounded(m, x0, y0, x1, y1, image.corner_radius, cut, c);
        } else {
            use_texture({}, c.a == 255);
            quad(m, x0, y0, x1, y1, 0, 0, 1, 1, cut, c);
        }
        return;
    }

    float w_px = size.x * axis_length(m.a, m.b), h_px = size.y * axis_length(m.c, m.d);
    SpriteTexture tex = textures_.sprite(image.sprite, w_px, h_px, image.preserve_aspect);
    if (!tex || tex.visible.empty()) return;
    const float tw = float(tex.ref.width), th = float(tex.ref.height);
    if (image.preserve_aspect) {
        float aspect = tw / th;
        float w = size.x, h = size.y;
        if (w / h > aspect)
            w = h * aspect;
        else
            h = w / aspect;
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        x0 = cx - w / 2;
        x1 = cx + w / 2;
        y0 = cy - h / 2;
        y1 = cy + h / 2;
    }
    // A raster made for this size but for the rounding of a fractional
    // one is drawn at its own size on whole pixels, centred where it was:
    // a plain copy, sharp, which a repaint may clip, where a stretch by a
    // pixel would be scaled at every copy and painted whole.
    Vec2 offset{};
    if (axis_aligned(m) && m.a > 0 && m.d < 0) {
        float drawn_w = (x1 - x0) * m.a, drawn_h = (y1 - y0) * -m.d;
        if (std::fabs(drawn_w - tw) <= 1 && std::fabs(drawn_h - th) <= 1) {
            float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            float hw = tw / m.a / 2, hh = th / -m.d / 2;
            x0 = cx - hw;
            x1 = cx + hw;
            y0 = cy - hh;
            y1 = cy + hh;
            Vec2 corner = m.apply({x0, y1});
            offset = {std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
        }
    }
    // Only the texels that show anything are drawn; the fill still counts
    // from the whole picture.
    const TexelBox& b = tex.visible;
    float kx = (x1 - x0) / tw, ky = (y1 - y0) / th;
    use_texture(tex.ref, tex.ref.opaque && c.a == 255);
    quad(m, x0 + b.x0 * kx, y1 - b.y1 * ky, x0 + b.x1 * kx, y1 - b.y0 * ky, b.x0 / tw, b.y0 / th, b.x1 / tw,
         b.y1 / th, x0 + fill * (x1 - x0), c, offset);
}

void Renderer::draw_rounded(const Affine& m, float x0, float y0, float x1, float y1, float radius, float cut,
                            SDL_Color c) {
    float r = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    float px_per_unit = std::max(axis_length(m.a, m.b), axis_length(m.c, m.d));
    int r_px = std::max(1, int(std::lround(r * px_per_unit)));
    // Large radii come in steps so an animated size reuses its texture.
    if (r_px > 64) r_px = TextureCache::bucket(float(r_px));
    TextureRef tex = textures_.rounded(r_px);
    if (!tex) return;
    use_texture(tex);
    float side = float(tex.width);
    // One 4 x 4 grid of shared vertices, so neighbouring slices meet on the
    // very same edge and no seam of background shows between them.
    float xs[4] = {x0, x0 + r, x1 - r, x1};
    float us[4] = {0, r_px / side, (r_px + 2) / side, 1};
    const float ys[4] = {y1, y1 - r, std::min(y1 - r, y0 + r), y0};  // top to bottom, as v grows
    const float vs[4] = {us[0], us[1], us[2], us[3]};
    int columns = 3;
    for (int i = 1; i < 4; ++i) {
        if (xs[i] <= cut) continue;
        if (xs[i - 1] >= cut) break;
        us[i] = us[i - 1] + (us[i] - us[i - 1]) * (cut - xs[i - 1]) / (xs[i] - xs[i - 1]);
        xs[i] = cut;
        columns = i;
        break;
    }
    if (cut <= x0) return;
    std::vector<GridLine> gx, gy;
    for (int col = 0; col <= columns; ++col) gx.push_back({xs[col], us[col] * side});
    for (int row = 0; row < 4; ++row) gy.push_back({ys[row], vs[row] * side});
    if (!axis_aligned(m)) {
        grid(m, std::move(gx), std::move(gy), c);
        return;
    }
    // Upright, on whole pixels: the four corners come from the texture and
    // the rest, the texture's plain middle, is filled with the colour. A
    // stretched middle would be painted whole (SDL samples a clipped part of
    // a stretched copy differently), so any change touching a card would
    // repaint all of it; filled, a repaint clips it. Corners of a stepped
    // radius are stretched: each is its own op, painted whole.
    bool exact = std::fabs(r * px_per_unit - float(r_px)) <= 0.5f;
    for (int row : {0, 2})
        for (int col : {0, 2}) {
            if (col + 1 > columns) continue;
            grid(m, {gx[col], gx[col + 1]}, {gy[row], gy[row + 1]}, c);
            if (!exact) end_op();
        }
    use_texture({}, c.a == 255);
    auto fill = [&](float left, float right, float bottom, float top) {
        quad(m, left, bottom, right, top, 0, 0, 1, 1, right, c);
    };
    if (columns >= 2) fill(gx[1].at, gx[2].at, ys[3], ys[0]);
    fill(gx[0].at, gx[1].at, ys[2], ys[1]);
    if (columns == 3) fill(gx[2].at, gx[3].at, ys[2], ys[1]);
}

bool Renderer::text_style(Vec2 size, const Text& text, float alpha, TextStyle& style) const {
    if (text.content.empty() || text.color.a * alpha <= 0.0f) return false;
    // Texts are rendered at the canvas scale alone; a node's own scale
    // stretches the texture, so scale animations do not re-render.
    style.size_px = int(std::lround(text.font_size * canvas_scale_));
    if (style.size_px < 1) return false;
    style.bold = text.bold;
    style.wrap_px = text.wrap ? std::max(1, int(std::floor(size.x * canvas_scale_))) : 0;
    style.halign = text.halign;
    style.line_px = std::max(1, int(std::lround(text.line_spacing * style.size_px)));
    return true;
}

void Renderer::draw_text(const Node& node, Vec2 size, const Text& text, const Affine& m, float alpha) {
    TextStyle style;
    if (!text_style(size, text, alpha, style)) return;
    TextureRef tex = texts_->text(text.content, style);
    if (!tex) return;

    Vec2 p = node.rect.pivot;
    float x0 = -p.x * size.x, y0 = -p.y * size.y;
    float x1 = x0 + size.x, y1 = y0 + size.y;
    float w = tex.width / canvas_scale_, h = tex.height / canvas_scale_;
    float left = text.halign == HAlign::Left ? x0 : text.halign == HAlign::Right ? x1 - w : (x0 + x1 - w) / 2;
    float top = text.valign == VAlign::Top ? y1 : text.valign == VAlign::Bottom ? y0 + h : (y0 + y1 + h) / 2;

    // Unrotated, unscaled text lands on whole pixels so it stays sharp.
    Vec2 offset{};
    if (axis_aligned(m) && std::fabs(m.a * w - tex.width) < 0.01f && std::fabs(-m.d * h - tex.height) < 0.01f) {
        Vec2 corner = m.apply({left, top});
        offset = {std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
    }
    use_texture(tex);
    quad(m, left, top - h, left + w, top, 0, 0, 1, 1, left + w, to_sdl(text.color, alpha), offset);
}

void Renderer::push_clip(const Affine& m, float x0, float y0, float x1, float y1) {
    const Vec2 corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}), m.apply({x0, y1})};
    float minx = corners[0].x, maxx = minx, miny = corners[0].y, maxy = miny;
    for (const Vec2& c : corners) {
        minx = std::min(minx, c.x);
        maxx = std::max(maxx, c.x);
        miny = std::min(miny, c.y);
        maxy = std::max(maxy, c.y);
    }
    SDL_Rect r{int(std::lround(minx)), int(std::lround(miny)), 0, 0};
    r.w = std::max(0, int(std::lround(maxx)) - r.x);
    r.h = std::max(0, int(std::lround(maxy)) - r.y);
    if (!clips_.empty()) {
        SDL_Rect inter{};
        if (!SDL_IntersectRect(&r, &clips_.back(), &inter)) inter = {r.x, r.y, 0, 0};
        r = inter;
    }
    end_op();
    clips_.push_back(r);
}

void Renderer::pop_clip() {
    end_op();
    clips_.pop_back();
}

void Renderer::use_texture(const TextureRef& t, bool opaque) {
    if (t.texture != batch_texture_ || t.id != batch_id_ || opaque != batch_opaque_) end_op();
    batch_texture_ = t.texture;
    batch_id_ = t.texture ? t.id : 0;
    batch_w_ = t.texture ? t.width : 0;
    batch_h_ = t.texture ? t.height : 0;
    batch_opaque_ = opaque;
}

void Renderer::quad(const Affine& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    float cut, SDL_Color c, Vec2 offset) {
    if (x0 >= cut || x1 <= x0 || y1 <= y0) return;
    if (x1 > cut) {
        u1 = u0 + (u1 - u0) * (cut - x0) / (x1 - x0);
        x1 = cut;
    }
    float w = float(batch_w_), h = float(batch_h_);
    if (software_ && batch_texture_ && !axis_aligned(m) &&
        copy_rotated(m, x0, y0, x1, y1, u0 * w, v0 * h, u1 * w, v1 * h, c))
        return;
    if (software_ && batch_texture_ && !batch_opaque_ && axis_aligned(m) &&
        copy_scaled(m, x0, y0, x1, y1, u0 * w, v0 * h, u1 * w, v1 * h, c, offset))
        return;
    grid(m, {{x0, u0 * w}, {x1, u1 * w}}, {{y1, v0 * h}, {y0, v1 * h}}, c, offset);
    // An opaque quad is an op of its own, so it can cover what lies under
    // it (paint() starts there), even another copy of the same picture (a
    // panel's background over the screen's).
    if (batch_opaque_) end_op();
}

void Renderer::grid(const Affine& m, std::vector<GridLine> xs, std::vector<GridLine> ys, SDL_Color c,
                    Vec2 offset) {
    bool snap = axis_aligned(m);
    if (software_ && !snap) {
        // Rotated cells reach the software renderer's triangles: drop what
        // lies off the target, then split the rest small enough for them.
        Affine back = m.inverse();
        const float sx0 = float(space_.x) - 1, sy0 = float(space_.y) - 1;
        const float sx1 = float(space_.x + space_.w) + 1, sy1 = float(space_.y + space_.h) + 1;
        const Vec2 corners[4] = {back.apply({sx0, sy0}), back.apply({sx1, sy0}), back.apply({sx0, sy1}),
                                 back.apply({sx1, sy1})};
        float lx0 = corners[0].x, lx1 = lx0, ly0 = corners[0].y, ly1 = ly0;
        for (const Vec2& p : corners) {
            lx0 = std::min(lx0, p.x);
            lx1 = std::max(lx1, p.x);
            ly0 = std::min(ly0, p.y);
            ly1 = std::max(ly1, p.y);
        }
        float side = cell_side_px(batch_texture_ ? std::max(batch_w_, batch_h_) : 1);
        float max_x = side / axis_length(m.a, m.b), max_y = side / axis_length(m.c, m.d);
        trim(xs, lx0, lx1, max_x);
        trim(ys, ly0, ly1, max_y);
        refine(xs, max_x);
        refine(ys, max_y);
    }
    if (xs.size() < 2 || ys.size() < 2) return;
    auto coord = [&](float t, int size) {
        if (size <= 0) return 0.0f;
        return software_ ? texel_coord(t, size) : t / float(size);
    };
    begin_op();
    if (snap && batch_texture_ && !open_.whole) {
        auto stretched = [](const std::vector<GridLine>& lines, float px_per_unit) {
            for (std::size_t i = 1; i < lines.size(); ++i)
                if (std::fabs(std::fabs((lines[i].at - lines[i - 1].at) * px_per_unit) -
                              std::fabs(lines[i].texel - lines[i - 1].texel)) > 0.5f)
                    return true;
            return false;
        };
        open_.whole = stretched(xs, m.a) || stretched(ys, m.d);
    }
    int base = int(vertices_.size()) - open_.v0;
    for (const GridLine& row : ys) {
        float v = coord(row.texel, batch_h_);
        for (const GridLine& col : xs) {
            Vec2 p = m.apply({col.at, row.at});
            p = {p.x + offset.x, p.y + offset.y};
            vertices_.push_back({snap ? snapped(p) : SDL_FPoint{p.x, p.y}, c, {coord(col.texel, batch_w_), v}});
        }
    }
    int stride = int(xs.size());
    for (int row = 0; row + 1 < int(ys.size()); ++row)
        for (int col = 0; col + 1 < stride; ++col) {
            if (ys[row].at <= ys[row + 1].at || xs[col + 1].at <= xs[col].at) continue;
            int a = base + row * stride + col, b = a + 1, d = a + stride, e = d + 1;
            for (int i : {a, b, e, a, e, d}) indices_.push_back(i);
        }
}

bool Renderer::copy_rotated(const Affine& m, float x0, float y0, float x1, float y1, float tx0, float ty0,
                           float tx1, float ty1, SDL_Color c) {
    if (!rotate_and_scale(m) || tx1 <= tx0 || ty1 <= ty0) return false;
    // The copy takes whole texels: move the quad's edges onto them.
    int sx0 = int(std::lround(tx0)), sx1 = int(std::lround(tx1));
    int sy0 = int(std::lround(ty0)), sy1 = int(std::lround(ty1));
    if (sx1 <= sx0 || sy1 <= sy0) return true;
    float kx = (x1 - x0) / (tx1 - tx0), ky = (y1 - y0) / (ty1 - ty0);
    float qx0 = x0 + (sx0 - tx0) * kx, qx1 = x0 + (sx1 - tx0) * kx;
    float qy0 = y1 - (sy1 - ty0) * ky, qy1 = y1 - (sy0 - ty0) * ky;
    float w = (qx1 - qx0) * axis_length(m.a, m.b), h = (qy1 - qy0) * axis_length(m.c, m.d);
    float angle = std::atan2(m.b, m.a);
    Vec2 centre = m.apply({(qx0 + qx1) / 2, (qy0 + qy1) / 2});

    // SDL rotates the whole picture in scratch surfaces before clipping: one
    // larger than the target, or mostly hidden, is left to the geometry,
    // which clips first.
    float cs = std::fabs(std::cos(angle)), sn = std::fabs(std::sin(angle));
    float ex = (cs * w + sn * h) / 2, ey = (sn * w + cs * h) / 2;
    SDL_Rect view = clips_.empty() ? space_ : clips_.back();
    float shown_w = std::min(centre.x + ex, float(view.x + view.w)) - std::max(centre.x - ex, float(view.x));
    float shown_h = std::min(centre.y + ey, float(view.y + view.h)) - std::max(centre.y - ey, float(view.y));
    if (shown_w <= 0 || shown_h <= 0) return true;
    if (w * h > float(output_w_) * float(output_h_) || 2 * shown_w * shown_h < 4 * ex * ey) return false;

    SDL_FRect dst{0, 0, std::round(w), std::round(h)};
    if (dst.w < 1 || dst.h < 1) return true;
    dst.x = std::round(centre.x - dst.w / 2);
    dst.y = std::round(centre.y - dst.h / 2);
    end_op();
    Op op;
    op.texture = batch_texture_;
    op.rotated = true;
    op.src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    op.dst = dst;
    op.angle = turn_step(double(angle) * 180.0 / 3.14159265358979, op.src, dst);
    const bool turning = turning_;
    op.color = c;
    float hx = (cs * dst.w + sn * dst.h) / 2, hy = (sn * dst.w + cs * dst.h) / 2;
    float mx = dst.x + dst.w / 2, my = dst.y + dst.h / 2;
    op.bounds = pixel_box(mx - hx - 1, my - hy - 1, mx + hx + 1, my + hy + 1);
    if (turning) {
        FnvHash upright;
        upright.add(batch_id_);
        upright.add(op.src);
        upright.add(op.dst.w);
        upright.add(op.dst.h);
        upright.add(0.0);
        op.upright = upright.h;
    }
    add_copy(op);
    return true;
}

double Renderer::turn_step(double degrees, const SDL_Rect& src, const SDL_FRect& dst) {
    // The same picture at the same size; a second one drawn in the frame
    // gets a key of its own.
    FnvHash picture;
    picture.add(batch_id_);
    picture.add(src);
    picture.add(dst.w);
    picture.add(dst.h);
    std::uint64_t key = picture.h;
    while (!turns_.emplace(key, degrees).second) key = key * 1099511628211u + 1;
    // In steps, so a turn that comes back reuses its copies. Turned far
    // since the last frame, no eye follows the angle: the coarse step's
    // few copies serve every frame, and one more frame is asked for, which
    // draws the exact angle if the turn stopped here.
    double step = TurnedCopies::kAngleStep;
    turning_ = false;
    auto last = last_turns_.find(key);
    if (last != last_turns_.end()) {
        double d = std::remainder(degrees - last->second, 360.0);
        if (std::fabs(d) >= TurnedCopies::kFastTurn) {
            step = TurnedCopies::kFastStep;
            coarse_turn_ = true;
        } else {
            turning_ = std::fabs(d) >= step / 2;
        }
    }
    // One name for each angle (not -90 and 270, nor -0 and 0), so each copy is kept once.
    double a = std::fmod(std::round(degrees / step) * step, 360.0);
    if (a < 0) a += 360.0;
    return a == 0 || a == 360.0 ? 0.0 : a;
}

bool Renderer::copy_scaled(const Affine& m, float x0, float y0, float x1, float y1, float tx0, float ty0, float tx1,
                          float ty1, SDL_Color c, Vec2 offset) {
    // Mirrored, or no copies kept: left to the geometry.
    if (!(m.a > 0 && m.d < 0) || tx1 <= tx0 || ty1 <= ty0 || turned_.budget() == 0) return false;
    // The texels and pixels SDL would take for this quad as a rectangle copy.
    auto texel = [](float t, int size) { return int(texel_coord(t, size) * float(size)); };
    int sx0 = texel(tx0, batch_w_), sx1 = texel(tx1, batch_w_);
    int sy0 = texel(ty0, batch_h_), sy1 = texel(ty1, batch_h_);
    Vec2 a = m.apply({x0, y1}), b = m.apply({x1, y0});
    SDL_FPoint p0 = snapped({a.x + offset.x, a.y + offset.y}), p1 = snapped({b.x + offset.x, b.y + offset.y});
    float w = p1.x - p0.x, h = p1.y - p0.y;
    if (sx1 <= sx0 || sy1 <= sy0 || w < 1 || h < 1) return false;
    // Drawn pixel for texel, it is the plain copy's fast path already. A
    // size that animates takes a new copy each frame: only small pictures
    // get them, so a large one growing in cannot fill the memory they keep.
    if ((w == float(sx1 - sx0) && h == float(sy1 - sy0)) || 16 * w * h > float(output_w_) * float(output_h_))
        return false;
    end_op();
    Op op;
    op.texture = batch_texture_;
    op.rotated = true;
    op.src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    op.dst = {p0.x, p0.y, w, h};
    op.color = c;
    // Without a kept copy SDL stretches it as it paints, and a clipped part
    // of a stretched copy samples other texels than the whole.
    op.whole = true;
    op.bounds = pixel_box(p0.x, p0.y, p1.x, p1.y);
    add_copy(op);
    return true;
}

void Renderer::add_copy(Op op) {
    FnvHash key;
    key.add(batch_id_);
    key.add(op.src);
    key.add(op.dst);
    key.add(op.angle);
    key.add(op.color);
    op.hash = key.h;
    FnvHash turned;
    turned.add(batch_id_);
    turned.add(op.src);
    turned.add(op.dst.w);
    turned.add(op.dst.h);
    turned.add(op.angle);
    op.turned = turned.h;
    add_op(op);
}

void Renderer::begin_op() {
    if (op_open_) return;
    op_open_ = true;
    open_ = Op{};
    open_.texture = batch_texture_;
    open_.opaque = batch_opaque_;
    open_.hash = batch_id_;  // until end_op() hashes the rest
    open_.v0 = int(vertices_.size());
    open_.i0 = int(indices_.size());
}

void Renderer::end_op() {
    if (!op_open_) return;
    op_open_ = false;
    Op op = open_;
    op.v1 = int(vertices_.size());
    op.i1 = int(indices_.size());
    if (op.i1 == op.i0) {
        vertices_.resize(std::size_t(op.v0));
        return;
    }
    float x0 = vertices_[op.v0].position.x, x1 = x0, y0 = vertices_[op.v0].position.y, y1 = y0;
    FnvHash h;
    h.add(op.hash);
    h.add(op.opaque);
    for (int i = op.v0; i < op.v1; ++i) {
        const SDL_Vertex& v = vertices_[std::size_t(i)];
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
        h.add(v.position);
        h.add(v.color);
        h.add(v.tex_coord);
    }
    h.bytes(indices_.data() + op.i0, sizeof(int) * std::size_t(op.i1 - op.i0));
    op.hash = h.h;
    op.bounds = pixel_box(x0, y0, x1, y1);
    // One opaque rectangle on whole pixels covers exactly what it spans.
    if (op.opaque && op.v1 - op.v0 == 4 && op.i1 - op.i0 == 6) {
        bool square = true;
        for (int i = op.v0; i < op.v1; ++i) {
            const SDL_FPoint& p = vertices_[std::size_t(i)].position;
            square = square && (p.x == x0 || p.x == x1) && (p.y == y0 || p.y == y1) && p.x == std::floor(p.x) &&
                     p.y == std::floor(p.y);
        }
        if (square) op.cover = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    }
    add_op(op);
}

void Renderer::add_op(Op op) {
    if (!clips_.empty()) {
        op.clipped = true;
        op.clip = clips_.back();
        op.bounds = intersection(op.bounds, op.clip);
        op.cover = intersection(op.cover, op.clip);
        FnvHash h{op.hash};
        h.add(op.clip);
        op.hash = h.h;
    }
    op.bounds = intersection(op.bounds, space_);
    if (empty(op.bounds)) {
        if (!op.rotated) {
            vertices_.resize(std::size_t(op.v0));
            indices_.resize(std::size_t(op.i0));
        }
        return;
    }
    ops_.push_back(op);
}

std::string Renderer::save_png(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0)
        return std::string("cannot read the frame size: ") + SDL_GetError();
    // The screen only, without the bars around it.
    SDL_Rect area{0, 0, w, h};
    if (letterboxed_ && !canvas_) area = *viewport_;
    w = area.w;
    h = area.h;
    if (canvas_) {
        if (SDL_QueryTexture(canvas_, nullptr, nullptr, &w, &h) != 0) return SDL_GetError();
        SDL_SetRenderTarget(sdl_, canvas_);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    std::string error;
    if (!s)
        error = std::string("out of memory for a screenshot: ") + SDL_GetError();
    else if (SDL_RenderReadPixels(sdl_, canvas_ ? nullptr : &area, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
        error = std::string("cannot read the frame: ") + SDL_GetError();
    else if (IMG_SavePNG(s, path.c_str()) != 0)
        error = "cannot write " + path + ": " + IMG_GetError();
    if (s) SDL_FreeSurface(s);
    if (canvas_) SDL_SetRenderTarget(sdl_, nullptr);
    return error;
}

}  // namespace platform
