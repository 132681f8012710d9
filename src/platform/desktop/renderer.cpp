/*
 * Walks the scene's two node trees once a frame and turns what shows into batches of triangles for
 * SDL. draw sets the canvas-to-pixel map, and draw_node carries transform, size and alpha down
 * from parent to child, drawing a node before its children so that children lie on top. The
 * drawing helpers call use_texture and then append vertices and indices; a batch grows until the
 * texture or the opaque flag changes, the clip changes, or the frame ends. The order of flush
 * against those changes matters, since queued triangles have to be sent under the state they were
 * added for.
 */
#include "platform/desktop/renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/desktop/font_finder.h"
#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/rect.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"

namespace platform {
namespace {

// How much darker a button's image is while it is held.
constexpr float kPressedShade = 0.78f;

Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Shade darkens red, green and blue only and alpha scales opacity only, so a held button gets
// darker without getting more transparent.
SDL_Color to_sdl(const Color& c, float alpha, float shade = 1.0f) {
    return {channel(c.r * shade), channel(c.g * shade), channel(c.b * shade), channel(c.a * alpha)};
}

// Given one column of an Affine, this is how long a local unit along that axis becomes, whatever
// the rotation; the callers use it as pixels per unit.
float axis_length(float x, float y) { return std::sqrt(x * x + y * y); }

// SDL turns axis-aligned quads into rectangle copies, and the software
// renderer truncates a fractional rectangle's position and size separately,
// which leaves a row of background between neighbouring quads. On whole
// pixels both paths agree, and edges stay crisp.
bool axis_aligned(const Affine& m) { return m.b == 0 && m.c == 0; }
// Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), where std::round would send them away
// from zero, so spacing stays even across the origin.
SDL_FPoint snapped(Vec2 p) { return {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)}; }

}  // namespace

std::unique_ptr<Renderer> Renderer::create(SDL_Renderer* sdl, Resources& resources, std::string& error) {
    const char* dir = std::getenv("VELUNORA_FONT_DIR");
    auto fonts = find_fonts(dir ? dir : "", error);
    if (!fonts) return nullptr;
    auto texts = TextRenderer::create(sdl, *fonts, error);
    if (!texts) return nullptr;
    return std::make_unique<Renderer>(sdl, resources, std::move(texts));
}

Renderer::Renderer(SDL_Renderer* sdl, Resources& resources, std::unique_ptr<TextRenderer> texts)
    : sdl_(sdl), textures_(sdl, resources), texts_(std::move(texts)) {
    // Room for 1024 quads at four vertices and six indices each; flush clears the vectors but
    // keeps their capacity.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

void Renderer::draw(Engine& engine) {
    // The canvas-to-pixel map is affine; read it off the engine once.
    Vec2 o = engine.canvas_to_pixel({0, 0});
    Vec2 ex = engine.canvas_to_pixel({1, 0});
    Vec2 ey = engine.canvas_to_pixel({0, 1});
    // The images of the two unit axes, less the origin, are the matrix columns. With the origin at
    // (0, 720), two pixels a unit and y up, this gives {2, 0, 0, -2, 0, 720}; a negative d is
    // therefore normal here.
    to_pixels_ = {ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y};
    canvas_scale_ = engine.canvas_scale();

    // SDL's clip and clips_ start each frame in agreement: an empty stack means no clip, which
    // pop_clip relies on.
    SDL_RenderSetClipRect(sdl_, nullptr);
    clips_.clear();
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_Color bg = to_sdl(background, 1);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(sdl_);

    for (Node* root : {&engine.screen_root(), &engine.kept_root()})
        draw_node(*root, root->local_to_canvas(), root->size(), 1.0f);
    // The last batch is still held here and names a cached texture, so it goes out before the
    // caches are told that the frame is over.
    flush();
    textures_.end_frame();
    texts_->end_frame();
}

// Alpha is passed by value, so a group fades its own node and everything below it but not its
// siblings.
void Renderer::draw_node(const Node& node, const Affine& to_canvas, Vec2 size, float alpha) {
    // Returning here leaves out the whole subtree, not just this node.
    if (!node.active_self() || node.destroying()) return;
    const Image* image = nullptr;
    const Text* text = nullptr;
    const ScrollView* scroll = nullptr;
    bool pressed = false;
    // The components are gathered before anything is drawn, so their order on the node doesn't
    // matter to alpha or the pressed shade. The first enabled Image and Text win, while group
    // alphas multiply: 0.5 and 0.5 give 0.25.
    for (const auto& c : node.components()) {
        Component* comp = c.get();
        if (auto* g = dynamic_cast<Group*>(comp)) {
            if (g->enabled()) alpha *= g->alpha;
        } else if (auto* i = dynamic_cast<Image*>(comp)) {
            if (!image && i->enabled()) image = i;
        } else if (auto* t = dynamic_cast<Text*>(comp)) {
            if (!text && t->enabled()) text = t;
        } else if (auto* b = dynamic_cast<Button*>(comp)) {
            pressed = pressed || b->pressed;
        } else if (auto* s = dynamic_cast<ScrollView*>(comp)) {
            if (s->enabled()) scroll = s;
        }
    }
    // Nothing under a fully transparent group can show.
    if (alpha <= 0.0f) return;

    Affine m = to_pixels_ * to_canvas;
    if (image) draw_image(node, size, *image, m, alpha, pressed);
    if (text) draw_text(node, size, *text, m, alpha);
    // A childless node returns before the clip is pushed, which saves the two flushes that
    // push_clip and pop_clip would cost.
    if (node.children().empty()) return;
    Vec2 pivot = node.rect.pivot;
    // Local space has the pivot at its origin, so a pivot of 0.5 and a width of 100 clip from -50
    // to 50. The node's own image and text are already queued and are not held to this clip.
    if (scroll) push_clip(m, -pivot.x * size.x, -pivot.y * size.y, (1 - pivot.x) * size.x, (1 - pivot.y) * size.y);
    for (const auto& child : node.children()) {
        // The same placement as Node::local_to_canvas: offset from the
        // parent's pivot, then rotation and scale about the child's pivot.
        const Rect& r = child->rect;
        ResolvedRect placed = resolve(r, size, pivot);
        Affine local = Affine::translate(placed.pivot_offset.x, placed.pivot_offset.y);
        if (r.rotation.z != 0) local = local * Affine::rotate_degrees(r.rotation.z);
        if (r.local_scale.x != 1 || r.local_scale.y != 1)
            local = local * Affine::scale(r.local_scale.x, r.local_scale.y);
        draw_node(*child, to_canvas * local, placed.size, alpha);
    }
    if (scroll) pop_clip();
}

void Renderer::draw_image(const Node& node, Vec2 size, const Image& image, const Affine& m, float alpha,
                          bool pressed) {
    float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
    // Checked before a texture is requested, so invisible images never reach the cache.
    if (fill <= 0.0f || image.color.a * alpha <= 0.0f) return;
    // The aspect calculation below divides by the height, so an empty rectangle must not get that
    // far.
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 p = node.rect.pivot;
    float x0 = -p.x * size.x, y0 = -p.y * size.y;
    float x1 = x0 + size.x, y1 = y0 + size.y;
    SDL_Color c = to_sdl(image.color, alpha, pressed ? kPressedShade : 1.0f);

    if (image.sprite.empty()) {
        // Filling runs from left to right: a width of 200 with pivot 0.5 and fill 0.25 starts at
        // -100 and is cut at -50.
        float cut = x0 + fill * size.x;
        float px_per_unit = std::max(axis_length(m.a, m.b), axis_length(m.c, m.d));
        // A corner of less than half a pixel would not show, so it takes the cheaper plain quad.
        if (image.corner_radius * px_per_unit >= 0.5f) {
            draw_rounded(m, x0, y0, x1, y1, image.corner_radius, cut, c);
        } else {
            use_texture(nullptr, c.a == 255);
            quad(m, x0, y0, x1, y1, 0, 0, 1, 1, cut, c);
        }
        return;
    }

    float w_px = size.x * axis_length(m.a, m.b), h_px = size.y * axis_length(m.c, m.d);
    TextureRef tex = textures_.sprite(image.sprite, w_px, h_px, image.preserve_aspect);
    if (!tex) return;
    // Fits the picture inside the node, centred: a square picture in a 200 x 100 node is drawn 100
    // x 100, from 50 left of the centre to 50 right of it.
    if (image.preserve_aspect) {
        float aspect = float(tex.width) / float(tex.height);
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
    use_texture(tex.texture, tex.opaque && c.a == 255);
    // The fill is measured over the fitted picture, not over the node, so half a fill shows half
    // the picture even when there are empty margins.
    quad(m, x0, y0, x1, y1, 0, 0, 1, 1, x0 + fill * (x1 - x0), c);
}

// Cuts a small rounded texture into a 3 x 3 grid: the corners keep their size while the edges and
// the centre stretch.
void Renderer::draw_rounded(const Affine& m, float x0, float y0, float x1, float y1, float radius, float cut,
                            SDL_Color c) {
    // Opposite corners may meet but not overlap: a 100 x 20 rectangle asked for a radius of 16
    // gets 10.
    float r = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    float px_per_unit = std::max(axis_length(m.a, m.b), axis_length(m.c, m.d));
    int r_px = std::max(1, int(std::lround(r * px_per_unit)));
    // Large radii come in steps so an animated size reuses its texture.
    if (r_px > 64) r_px = TextureCache::bucket(float(r_px));
    TextureRef tex = textures_.rounded(r_px);
    if (!tex) return;
    use_texture(tex.texture);
    float side = float(tex.width);
    // One 4 x 4 grid of shared vertices, so neighbouring slices meet on the
    // very same edge and no seam of background shows between them.
    float xs[4] = {x0, x0 + r, x1 - r, x1};
    // Two texels between the corners serve as the stretched middle. With r_px 8 and a texture 18
    // wide, the columns split at 8/18 and 10/18.
    float us[4] = {0, r_px / side, (r_px + 2) / side, 1};
    // When the corners meet, rounding could put y0 + r slightly above y1 - r; the min keeps the
    // rows in descending order.
    const float ys[4] = {y1, y1 - r, std::min(y1 - r, y0 + r), y0};  // top to bottom, as v grows
    const float vs[4] = {us[0], us[1], us[2], us[3]};
    int columns = 3;
    for (int i = 1; i < 4; ++i) {
        if (xs[i] <= cut) continue;
        if (xs[i - 1] >= cut) break;
        // Shortens the column that the cut falls in and takes u in proportion. For columns at 0,
        // 10, 90 and 100 and a cut at 50, the middle one ends at 50 with u halfway, and the right
        // corners are dropped, leaving a straight edge.
        us[i] = us[i - 1] + (us[i] - us[i - 1]) * (cut - xs[i - 1]) / (xs[i] - xs[i - 1]);
        xs[i] = cut;
        columns = i;
        break;
    }
    if (cut <= x0) return;
    // Indices count from the start of the batch, which may already hold other shapes.
    int base = int(vertices_.size());
    bool snap = axis_aligned(m);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col <= columns; ++col) {
            Vec2 p = m.apply({xs[col], ys[row]});
            vertices_.push_back({snap ? snapped(p) : SDL_FPoint{p.x, p.y}, c, {us[col], vs[row]}});
        }
    int stride = columns + 1;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < columns; ++col) {
            // Slices without area are skipped, such as the middle row when the radius is half the
            // height.
            if (ys[row] <= ys[row + 1] || xs[col + 1] <= xs[col]) continue;
            // a and b are the slice's top corners, d and e lie one row below. With four vertices a
            // row, the centre slice uses base + 5, 6, 9 and 10.
            int a = base + row * stride + col, b = a + 1, d = a + stride, e = d + 1;
            for (int i : {a, b, e, a, e, d}) indices_.push_back(i);
        }
}

void Renderer::draw_text(const Node& node, Vec2 size, const Text& text, const Affine& m, float alpha) {
    if (text.content.empty() || text.color.a * alpha <= 0.0f) return;
    // Texts are rendered at the canvas scale alone; a node's own scale
    // stretches the texture, so scale animations do not re-render.
    TextStyle style;
    style.size_px = int(std::lround(text.font_size * canvas_scale_));
    if (style.size_px < 1) return;
    style.bold = text.bold;
    // Zero means no wrapping, so a very narrow wrapped text is held at one pixel or more.
    style.wrap_px = text.wrap ? std::max(1, int(std::floor(size.x * canvas_scale_))) : 0;
    style.halign = text.halign;
    style.line_px = std::max(1, int(std::lround(text.line_spacing * style.size_px)));
    TextureRef tex = texts_->text(text.content, style);
    if (!tex) return;

    Vec2 p = node.rect.pivot;
    float x0 = -p.x * size.x, y0 = -p.y * size.y;
    float x1 = x0 + size.x, y1 = y0 + size.y;
    // Back from texture pixels to local units: 90 pixels at a canvas scale of 1.5 are 60 units.
    float w = tex.width / canvas_scale_, h = tex.height / canvas_scale_;
    float left = text.halign == HAlign::Left ? x0 : text.halign == HAlign::Right ? x1 - w : (x0 + x1 - w) / 2;
    // y grows upwards, so top is the larger y. A text 20 high centred in -50..50 gets top 10 and
    // spans -10 to 10.
    float top = text.valign == VAlign::Top ? y1 : text.valign == VAlign::Bottom ? y0 + h : (y0 + y1 + h) / 2;

    // Unrotated, unscaled text lands on whole pixels so it stays sharp.
    Vec2 offset{};
    // Tests that one texture pixel covers one screen pixel; d is negated because pixel rows run
    // downwards.
    if (axis_aligned(m) && std::fabs(m.a * w - tex.width) < 0.01f && std::fabs(-m.d * h - tex.height) < 0.01f) {
        Vec2 corner = m.apply({left, top});
        offset = {std::round(corner.x) - corner.x, std::round(corner.y) - corner.y};
    }
    use_texture(tex.texture);
    quad(m, left, top - h, left + w, top, 0, 0, 1, 1, left + w, to_sdl(text.color, alpha), offset);
}

// Clips to the upright box around the four corners, so a turned scroll view clips to its bounding
// box rather than its own outline.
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
    // Rounds the edges rather than the width: 10.4 to 20.6 becomes 10 to 21, 11 wide, where a
    // rounded width would give 10.
    r.w = std::max(0, int(std::lround(maxx)) - r.x);
    r.h = std::max(0, int(std::lround(maxy)) - r.y);
    if (!clips_.empty()) {
        SDL_Rect inter{};
        // An empty overlap is kept on the stack with no size, so clips nested inside it come out
        // empty too.
        if (!SDL_IntersectRect(&r, &clips_.back(), &inter)) inter = {r.x, r.y, 0, 0};
        r = inter;
    }
    // Quads queued so far belong to the previous clip and must be sent before it changes.
    flush();
    clips_.push_back(r);
    // An empty rectangle means "no clipping" to SDL; one pixel off screen
    // hides everything instead.
    SDL_Rect applied = r.w > 0 && r.h > 0 ? r : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(sdl_, &applied);
}

// Restores the enclosing clip. Each call needs an earlier push_clip, since the stack is popped
// without a check.
void Renderer::pop_clip() {
    flush();
    clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(sdl_, nullptr);
    } else {
        SDL_Rect r = clips_.back();
        if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
        SDL_RenderSetClipRect(sdl_, &r);
    }
}

void Renderer::use_texture(SDL_Texture* t, bool opaque) {
    // flush reads the batch fields, so it has to run before they are overwritten with the new
    // state.
    if (t != batch_texture_ || opaque != batch_opaque_) flush();
    batch_texture_ = t;
    batch_opaque_ = opaque;
}

// Appends to the batch chosen by the last use_texture call. A cut shortens the quad and its u
// range together, so the picture is cropped, not squeezed: 0..100 cut at 25 keeps u up to 0.25.
void Renderer::quad(const Affine& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    float cut, SDL_Color c, Vec2 offset) {
    if (x0 >= cut || x1 <= x0 || y1 <= y0) return;
    if (x1 > cut) {
        u1 = u0 + (u1 - u0) * (cut - x0) / (x1 - x0);
        x1 = cut;
    }
    bool snap = axis_aligned(m);
    auto vertex = [&](float x, float y, float u, float v) {
        Vec2 p = m.apply({x, y});
        p = {p.x + offset.x, p.y + offset.y};
        vertices_.push_back({snap ? snapped(p) : SDL_FPoint{p.x, p.y}, c, {u, v}});
    };
    int base = int(vertices_.size());
    // Clockwise from the top left on an upright node: y1 is the top edge and goes with v0, because
    // v runs downwards.
    vertex(x0, y1, u0, v0);
    vertex(x1, y1, u1, v0);
    vertex(x1, y0, u1, v1);
    vertex(x0, y0, u0, v1);
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void Renderer::flush() {
    if (!indices_.empty()) {
        SDL_BlendMode want = batch_opaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        // SDL records the mode with each queued draw, so one texture may be
        // copied opaque and blended within a frame.
        if (batch_texture_)
            SDL_SetTextureBlendMode(batch_texture_, want);
        else
            SDL_SetRenderDrawBlendMode(sdl_, want);
        SDL_RenderGeometry(sdl_, batch_texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()));
    }
    // SDL has copied the geometry into its own queue by now, so the vectors can be reused at once.
    vertices_.clear();
    indices_.clear();
}

// Returns an empty string on success. The picture is stored as 24-bit RGB, so the target's alpha
// is not written.
std::string Renderer::save_png(const std::string& path) {
    flush();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0)
        return std::string("cannot read the frame size: ") + SDL_GetError();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return std::string("out of memory for a screenshot: ") + SDL_GetError();
    std::string error;
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0)
        error = std::string("cannot read the frame: ") + SDL_GetError();
    else if (IMG_SavePNG(s, path.c_str()) != 0)
        error = "cannot write " + path + ": " + IMG_GetError();
    // Reached on success and on failure alike, so the surface is released on each path after it
    // was created.
    SDL_FreeSurface(s);
    return error;
}

}  // namespace platform
