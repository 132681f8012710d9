/*
 * Keeps painted pictures under 64-bit keys and drops the ones no longer asked for. A layer taken
 * from at() goes to begin(), which points the renderer at the layer's texture; the caller paints,
 * and finish() reads the pixels back, keeps them in the texture or in memory, and puts the default
 * render target back. end_frame() closes the cycle by freeing the layers that at() did not touch
 * since its previous call.
 */
#include "platform/sdl/render/scroll_layers.h"

#include <vector>

#include "platform/sdl/render/visible_parts.h"

namespace platform {

// Makes an empty layer for a new key. Marking it used carries it through the next end_frame();
// find() leaves the mark alone.
ScrollLayers::Layer& ScrollLayers::at(std::uint64_t key) {
    Layer& l = layers_[key];
    l.used = true;
    return l;
}

const ScrollLayers::Layer* ScrollLayers::find(std::uint64_t key) const {
    auto it = layers_.find(key);
    return it == layers_.end() ? nullptr : &it->second;
}

bool ScrollLayers::begin(Layer& layer, int w, int h) {
    if (!layer.texture || layer.w != w || layer.h != h) {
        if (layer.texture) SDL_DestroyTexture(layer.texture);
        layer.texture = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        layer.w = layer.texture ? w : 0;
        layer.h = layer.texture ? h : 0;
        // The new texture holds no picture yet, so what described the old one goes. A layer kept
        // in memory has no texture and comes through here at each repaint.
        layer.hash = 0;
        layer.parts.clear();
        layer.pixels.clear();
        if (!layer.texture) return false;
    }
    SDL_SetRenderTarget(sdl_, layer.texture);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
    SDL_RenderClear(sdl_);
    return true;
}

bool ScrollLayers::finish(Layer& layer, std::uint64_t hash, bool in_memory) {
    std::vector<Uint32> px(std::size_t(layer.w) * std::size_t(layer.h));
    bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), layer.w * 4) == 0;
    SDL_SetRenderTarget(sdl_, nullptr);
    layer.pixels.clear();
    if (!ok) return false;
    if (in_memory) {
        // Whole rows: the blend passes clear pixels at the cost of a load,
        // and one long run of rows streams from memory far faster than
        // columns of them (the cards stand in two).
        layer.parts = visible_parts(px.data(), layer.w, layer.h, layer.w, 16, layer.w);
        layer.pixels = std::move(px);
        layer.hash = hash;
        // Painted again from nothing when the contents change.
        SDL_DestroyTexture(layer.texture);
        layer.texture = nullptr;
        return true;
    }
    for (Uint32& p : px) {
        Uint32 a = p >> 24;
        if (a == 0) {
            p = 0;
        } else if (a < 255) {
            // With alpha 128, a premultiplied 64 becomes (64 * 255 + 64) / 128 = 128. A channel at
            // or above alpha is held at 255, as a larger quotient would spill into the
            // neighbouring channel.
            auto straight = [a](Uint32 c) { return c >= a ? 255u : (c * 255 + a / 2) / a; };
            p = a << 24 | straight(p >> 16 & 255) << 16 | straight(p >> 8 & 255) << 8 | straight(p & 255);
        }
    }
    if (SDL_UpdateTexture(layer.texture, nullptr, px.data(), layer.w * 4) != 0) return false;
    SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_BLEND);
    layer.parts = visible_parts(px.data(), layer.w, layer.h, layer.w);
    layer.hash = hash;
    return true;
}

void ScrollLayers::end_frame() {
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (!it->second.used) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = layers_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

void ScrollLayers::clear() {
    for (auto& [key, l] : layers_)
        if (l.texture) SDL_DestroyTexture(l.texture);
    layers_.clear();
}

}  // namespace platform
