#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/text_renderer.h"
#include "platform/desktop/texture_cache.h"
#include "platform/engine/math.h"

namespace platform {

class Engine;
class Node;
class Image;
class Text;
class Resources;

// Draws the engine's scene with an SDL renderer: every quad goes through
// SDL_RenderGeometry, so rotation, scale, tint and alpha all apply to
// pictures, plain and rounded rectangles and texts alike. Consecutive quads
// of one texture are sent together.
class Renderer {
public:
    // Finds the fonts (VELUNORA_FONT_DIR overrides the system ones); nullptr
    // with `error` set when there are none.
    static std::unique_ptr<Renderer> create(SDL_Renderer* sdl, Resources& resources, std::string& error);
    Renderer(SDL_Renderer* sdl, Resources& resources, std::unique_ptr<TextRenderer> texts);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the target and draws the current screen, then the kept objects.
    // The caller presents.
    void draw(Engine& engine);
    // Writes the target's pixels, as last drawn, to a PNG file; returns the
    // reason when it could not.
    std::string save_png(const std::string& path);

    Color background{0, 0, 0, 1};

    TextureCache& textures() { return textures_; }
    TextRenderer& texts() { return *texts_; }

private:
    // `to_canvas` and `size` are the node's local_to_canvas() and size(),
    // carried down the tree instead of recomputed from the root per node.
    void draw_node(const Node& node, const Affine& to_canvas, Vec2 size, float alpha);
    void draw_image(const Node& node, Vec2 size, const Image& image, const Affine& m, float alpha, bool pressed);
    void draw_rounded(const Affine& m, float x0, float y0, float x1, float y1, float radius, float cut, SDL_Color c);
    void draw_text(const Node& node, Vec2 size, const Text& text, const Affine& m, float alpha);
    void push_clip(const Affine& m, float x0, float y0, float x1, float y1);
    void pop_clip();

    // Starts or continues a batch; `opaque` when every quad of it covers
    // what lies below completely, so it needs no blending.
    void use_texture(SDL_Texture* t, bool opaque = false);
    // Quad given in the node's local space (y up), with the texture rectangle
    // u0..u1, v0..v1 (v down); the part right of `cut` is left out.
    void quad(const Affine& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              float cut, SDL_Color c, Vec2 offset = {});
    void flush();

    SDL_Renderer* sdl_;
    TextureCache textures_;
    std::unique_ptr<TextRenderer> texts_;
    Affine to_pixels_;
    float canvas_scale_ = 1;

    SDL_Texture* batch_texture_ = nullptr;
    bool batch_opaque_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Rect> clips_;
};

}  // namespace platform
