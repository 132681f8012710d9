#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

// Kept pictures of scroll views' contents, one per content node: while only
// the scroll offset changes, the renderer copies the picture at the new
// offset, one blended copy, instead of blending every card again.
//
// A picture is painted with SDL's blending onto transparent black, which
// leaves colours premultiplied by their alpha; `finish()` divides them out,
// so one ordinary blended copy puts the same colours on screen as painting
// the contents there would (but for rounding). A renderer that blends the
// layer itself (premultiplied_blend.h) keeps the premultiplied pixels
// instead, and no texture.
class ScrollLayers {
public:
    struct Layer {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t hash = 0;       // what the picture shows
        std::uint64_t last_hash = 0;  // the contents' at the last frame
        bool changed_last = false;    // they changed at the last frame
        SDL_Rect window{};            // the part of the contents it may hold, in their own pixels
        int skip = 0;                 // frames left to draw the contents as usual
        bool used = false;
        // Where the picture shows anything (visible_parts.h): only these
        // are blended, not the clear space between the cards.
        std::vector<SDL_Rect> parts;
        // The premultiplied picture, w x h, when kept in memory instead of
        // the texture.
        std::vector<Uint32> pixels;
        // Whether it holds a picture in the form asked for.
        bool ready(bool in_memory) const { return in_memory ? !pixels.empty() : texture && pixels.empty(); }
    };
    // Contents that changed at two frames in a row are drawn as usual for
    // this many frames: painting the layer each time would cost more.
    static constexpr int kBusyFrames = 30;

    explicit ScrollLayers(SDL_Renderer* sdl) : sdl_(sdl) {}
    ~ScrollLayers() { clear(); }
    ScrollLayers(const ScrollLayers&) = delete;
    ScrollLayers& operator=(const ScrollLayers&) = delete;

    Layer& at(std::uint64_t key);
    const Layer* find(std::uint64_t key) const;
    // Makes the layer's render target `w` x `h`, cleared to transparent,
    // and draws into it; false when it cannot be made.
    bool begin(Layer& layer, int w, int h);
    // Reads back what was painted since begin() and keeps it straight
    // (unpremultiplied) in the texture, ready to be blended, or with
    // `in_memory` premultiplied in `pixels` (the texture freed); with the
    // parts that show; leaves the target unset.
    bool finish(Layer& layer, std::uint64_t hash, bool in_memory = false);
    // Frees the layers no draw used since the last call.
    void end_frame();
    void clear();

private:
    SDL_Renderer* sdl_;
    std::unordered_map<std::uint64_t, Layer> layers_;
};

}  // namespace platform
