#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/render/damage_tracker.h"
#include "platform/sdl/render/scroll_layers.h"
#include "platform/sdl/render/start_snapshot.h"
#include "platform/sdl/render/still_backdrop.h"
#include "platform/sdl/render/text_renderer.h"
#include "platform/sdl/render/texture_cache.h"
#include "platform/sdl/render/turned_copies.h"
#include "platform/engine/math.h"

namespace platform {

class Engine;
class Node;
class Image;
class Text;
class Resources;

// Draws the engine's scene with an SDL renderer: quads go through
// SDL_RenderGeometry, so rotation, scale, tint and alpha all apply to
// pictures, plain and rounded rectangles and texts alike. Consecutive quads
// of one texture are sent together.
//
// The software renderer gets two exceptions. Its textured triangles multiply
// a texel coordinate by twice the triangle's area in 32 bits, so a large
// rotated picture reads far outside its texture and crashes; such quads are
// split into cells small enough for it. And a rotated picture or text whose
// map only rotates and scales is copied with SDL_RenderCopyExF instead:
// filtered, so its edges stay smooth, and faster than the triangles.
//
// The picture is kept between frames: in a canvas texture, or on the
// software renderer in its target itself, the window's own surface, which
// keeps its pixels (so no full-screen copy goes from a canvas to it). Each
// frame the scene becomes a list of draw operations; compared with the list
// the picture shows (damage_tracker.h), only the areas where an operation
// came, went or changed are painted again, and a frame where nothing changed
// touches nothing.
class Renderer {
public:
    // Finds the fonts (VELUNORA_FONT_DIR overrides the system ones); nullptr
    // with `error` set when there are none.
    static std::unique_ptr<Renderer> create(SDL_Renderer* sdl, Resources& resources, std::string& error);
    Renderer(SDL_Renderer* sdl, Resources& resources, std::unique_ptr<TextRenderer> texts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Brings the picture up to date with the current screen and the kept
    // objects and copies it to the target; false when nothing changed and
    // the target was left alone (there is nothing new to present).
    bool draw(Engine& engine);
    // The next draw paints everything anew (the canvas may have been lost).
    void invalidate() { repaint_ = true; }
    // The next draw copies (or, painting on the target, paints) the whole
    // picture to the target even if nothing changed (the window was
    // uncovered, or its pixels were lost).
    void refresh_output() { recopy_ = true; }
    // Shows the first frame from a picture kept in `dir` by the last run
    // when it would be the same, else from a launch image of the build in
    // `launch_dir` (start_snapshot.h). Either may be empty.
    void use_start_snapshot(std::string dir, std::string launch_dir = {});
    // Call after each present: keeps the picture of the first frame drawn
    // from the scene, for the next start.
    void after_present();
    // Whether a frame was drawn from the scene yet (the first may be shown
    // from a kept picture or a launch image).
    bool scene_drawn() const { return scene_drawn_; }
    // Writes the picture, as last drawn, to a PNG file; returns the reason
    // when it could not.
    std::string save_png(const std::string& path);

    Color background{0, 0, 0, 1};
    // Where the screen goes in the target, in pixels; the rest is painted
    // `letterbox`. Unset: the whole target.
    void set_viewport(std::optional<SDL_Rect> viewport) {
        viewport_ = viewport;
        repaint_ = true;
    }
    Color letterbox{0, 0, 0, 1};

    // The surface a software renderer made with SDL_CreateSoftwareRenderer
    // draws on (one made for a window finds the window's by itself): the
    // renderer then blends its scroll layers there itself.
    void set_target_surface(SDL_Surface* surface) { target_surface_ = surface; }

    TextureCache& textures() { return textures_; }
    TextRenderer& texts() { return *texts_; }
    TurnedCopies& turned_copies() { return turned_; }
    const StillBackdrop& backdrop() const { return backdrop_; }

private:
    void paint_letterbox();
    // The target's pixels, when this frame may blend on them directly: the
    // software renderer drawing on a surface of 32-bit xRGB pixels.
    SDL_Surface* direct_surface(int target_w, int target_h) const;
    SDL_Surface* target_surface_ = nullptr;
    SDL_Surface* direct_ = nullptr;  // this frame's, or none
    std::optional<SDL_Rect> viewport_;
    bool letterboxed_ = false;
    // `to_canvas` and `size` are the node's local_to_canvas() and size(),
    // carried down the tree instead of recomputed from the root per node.
    void draw_node(const Node& node, const Affine& to_canvas, Vec2 size, float alpha);
    // A scroll view's content as one kept layer copied at its offset
    // (scroll_layers.h); drawn as usual while what it shows keeps changing.
    void draw_layer(const Node& content, const Affine& to_canvas, Vec2 size, float alpha);
    // Paints the layers this frame's ops need anew.
    void build_layers();
    void draw_image(const Node& node, Vec2 size, const Image& image, const Affine& m, float alpha, bool pressed);
    void draw_rounded(const Affine& m, float x0, float y0, float x1, float y1, float radius, float cut, SDL_Color c);
    void draw_text(const Node& node, Vec2 size, const Text& text, const Affine& m, float alpha);
    // The style a text is rendered in at the canvas scale; false when it
    // draws nothing.
    bool text_style(Vec2 size, const Text& text, float alpha, TextStyle& style) const;
    // Asks for every picture and text a screen's first frame draws, before
    // drawing it, so its SVGs are rasterised side by side
    // (TextureCache::set_prefetching) while the texts are made.
    void prefetch(const Node& node, const Affine& to_canvas, Vec2 size, float alpha);
    // The walk above asks for pictures only (texts are made on this thread).
    bool pictures_only_ = false;
    void push_clip(const Affine& m, float x0, float y0, float x1, float y1);
    void pop_clip();

    // A line across a textured grid: where it lies in the node's space and
    // which texel column (or row) of the batch's texture it shows.
    struct GridLine {
        float at;
        float texel;
    };

    // Starts or continues a batch (an empty ref: untextured); `opaque` when
    // every quad of it covers what lies below completely, so it needs no
    // blending.
    void use_texture(const TextureRef& t, bool opaque = false);
    // Quad given in the node's local space (y up), with the texture rectangle
    // u0..u1, v0..v1 (v down); the part right of `cut` is left out.
    void quad(const Affine& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              float cut, SDL_Color c, Vec2 offset = {});
    // Cells between consecutive lines, xs left to right, ys top to bottom
    // (texels growing along both), sharing their vertices so no seam shows.
    void grid(const Affine& m, std::vector<GridLine> xs, std::vector<GridLine> ys, SDL_Color c, Vec2 offset = {});
    // The batch texture's texels tx0..tx1, ty0..ty1 on the local rectangle,
    // rotated: copied with SDL_RenderCopyExF when m only rotates and scales
    // and the copy is worth it; false when it was not drawn.
    bool copy_rotated(const Affine& m, float x0, float y0, float x1, float y1, float tx0, float ty0, float tx1,
                     float ty1, SDL_Color c);
    // The same for a blended picture drawn upright at another size than its
    // texels': stretched once into a kept copy, then copied pixel for pixel,
    // since SDL's stretching blend is several times slower than a plain one.
    // The angle a rotated copy of the batch texture's `src` at `dst`'s size
    // is drawn at: `degrees` in the kept copies' fine step, or in their
    // coarse one when the same picture turned fast since the last frame.
    double turn_step(double degrees, const SDL_Rect& src, const SDL_FRect& dst);
    bool copy_scaled(const Affine& m, float x0, float y0, float x1, float y1, float tx0, float ty0, float tx1,
                     float ty1, SDL_Color c, Vec2 offset);

    // One draw call: a batch of triangles of one texture, or a rotated copy.
    struct Op {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        bool clipped = false;
        SDL_Rect clip{};
        bool rotated = false;
        int v0 = 0, v1 = 0, i0 = 0, i1 = 0;  // its slices of vertices_ and indices_
        SDL_Rect src{};
        SDL_FRect dst{};
        double angle = 0;
        SDL_Color color{};
        SDL_Rect bounds{};  // every pixel it may touch
        SDL_Rect cover{};   // pixels it paints fully opaque (often none)
        // Stretched rectangle copies: SDL steps through the texels from
        // where the clip starts, so a part of one may differ from the whole
        // by a texel; such an op is painted whole or not at all.
        bool whole = false;
        std::uint64_t hash = 0;
        std::uint64_t turned = 0;  // a rotated copy's key in turned_, or 0
        // Still turning since the last frame: unless its turned copy is
        // kept, it is turned piece by piece from its upright copy, this key.
        std::uint64_t upright = 0;
        std::uint64_t layer = 0;   // a scroll layer's key in layers_, or 0
    };

    // Opens an op for the current batch texture and clip, unless one is open.
    void begin_op();
    // Closes the open op: measures it, or drops it when it draws nothing.
    void end_op();
    void add_op(Op op);
    // Adds a rotated or scaled copy, hashed and keyed for its kept copy.
    void add_copy(Op op);
    // Paints `area` of the current target from this frame's first `end`
    // ops, starting from a copy of the backdrop for its first `kept` ones.
    void paint(const SDL_Rect& area, std::size_t end, std::size_t kept);
    // How many of this frame's first ops the backdrop stands for (0: none),
    // painting it anew when the still part under what moves has changed.
    std::size_t keep_backdrop();
    // Follows how many ops at the bottom stay the same: `same` this frame,
    // or none when `anew` (a new screen or size).
    void track_still(std::size_t same, bool anew);
    // The hash of this frame's first `n` ops.
    std::uint64_t first_ops_hash(std::size_t n) const;
    void play(const Op& op, const SDL_Rect& area);
    // Makes the kept copy a rotated op is drawn from.
    void make_turned(const Op& op);
    // A turning op's picture turned piece by piece from its upright copy;
    // false when that copy is not kept.
    bool play_pieces(const Op& op, const SDL_Rect& clip);
    // The same, turned and blended by the renderer straight onto the
    // target's pixels from the upright copy's own.
    bool turn_onto_target(const TurnedCopies::Turned& t, const Op& op, const SDL_Rect& clip);
    // The backdrop's `area` copied from its pixels in memory straight onto
    // the target's; false when it is not kept in memory.
    bool copy_backdrop(const SDL_Rect& area);
    // A premultiplied picture kept in memory (a scroll layer, a turned
    // copy), `w` pixels wide with its corner at (x0, y0), blended straight
    // onto the target where its `parts` show.
    void blend_onto_target(const std::vector<Uint32>& pixels, int w, const std::vector<SDL_Rect>& parts, int x0,
                           int y0, SDL_Color color, const SDL_Rect& clip);
    // (Re)makes the canvas at the output's size; true when it is new.
    bool ensure_canvas();

    SDL_Renderer* sdl_;
    Resources& resources_;
    TextureCache textures_;
    std::unique_ptr<TextRenderer> texts_;
    Affine to_pixels_;
    float canvas_scale_ = 1;
    bool software_ = false;
    int output_w_ = 0, output_h_ = 0;

    SDL_Texture* batch_texture_ = nullptr;
    std::uint64_t batch_id_ = 0;
    int batch_w_ = 0, batch_h_ = 0;
    bool batch_opaque_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Rect> clips_;

    bool op_open_ = false;
    Op open_;
    std::vector<Op> ops_;
    DamageTracker damage_;  // what the canvas shows
    TurnedCopies turned_;
    ScrollLayers layers_;
    StillBackdrop backdrop_;
    // How many ops at the bottom stayed the same since the frame before,
    // at the last frame that changed and at the one before it; and the
    // fewest over the last 30 to 60 frames that changed, since parts of an
    // animation that take turns moving would otherwise have the backdrop
    // painted again and again.
    std::size_t still_ = 0, last_still_ = 0, low_still_ = 0, window_low_ = 0;
    int low_frames_ = 0;  // frames of change left in this run of them
    static constexpr int kLowStillFrames = 30;
    // Where ops may land: the output, or the window of a layer being recorded.
    SDL_Rect space_{};
    bool in_layer_ = false;
    // Layers to paint before this frame's areas: the key and its ops.
    struct LayerBuild {
        std::uint64_t key = 0, hash = 0;
        std::vector<Op> ops;
    };
    std::vector<LayerBuild> layer_builds_;
    // Each rotated picture's exact angle this frame and the last (turn_step).
    std::unordered_map<std::uint64_t, double> turns_, last_turns_;
    bool coarse_turn_ = false;  // a picture was drawn at a coarse angle this frame
    bool turning_ = false;      // the last turn_step() turned its picture at the fine step
    SDL_Texture* canvas_ = nullptr;
    int canvas_w_ = 0, canvas_h_ = 0;
    bool targets_ = false;  // the SDL renderer can draw into textures
    bool drawn_before_ = false;
    std::unique_ptr<StartSnapshot> snapshot_;
    StartSnapshot::Keys snapshot_keys_;  // the first frame's, until it is kept
    bool scene_drawn_ = false;           // a frame was drawn from the scene, not shown from a picture
    bool repaint_ = true;
    bool recopy_ = false;
    int copied_w_ = 0, copied_h_ = 0;  // the target's size at the last copy to it
    std::string drawn_screen_;  // the screen the last draw showed
    bool trim_ = false;         // freed pixels to give back to the system
};

}  // namespace platform
