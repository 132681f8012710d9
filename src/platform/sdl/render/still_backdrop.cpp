/*
 * Paints the still operations into a render-target texture and keeps either that texture or pixels
 * read back from it. Drawing goes between begin() and finish(); until finish() records the count
 * it is 0, so holds() fails.
 */
#include "platform/sdl/render/still_backdrop.h"

namespace platform {

bool StillBackdrop::begin(int w, int h, Uint32 format) {
    count_ = 0;
    if (w != w_ || h != h_ || format != format_) clear();
    if (!texture_) {
        texture_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!texture_) {
            clear();
            return false;
        }
        w_ = w;
        h_ = h;
        format_ = format;
        // Copied over what lies under it, never blended.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderTarget(sdl_, texture_);
    return true;
}

void StillBackdrop::finish(std::size_t count, std::uint64_t hash, bool in_memory) {
    pixels_.clear();
    if (in_memory) {
        pixels_.resize(std::size_t(w_) * std::size_t(h_));
        // Reads the current render target, so it must run before the target is unset. If it fails,
        // the texture stays as the copy kept.
        if (SDL_RenderReadPixels(sdl_, nullptr, format_, pixels_.data(), w_ * 4) != 0) pixels_.clear();
    }
    SDL_SetRenderTarget(sdl_, nullptr);
    if (!pixels_.empty()) {
        // Painted again from nothing when the still part changes.
        SDL_DestroyTexture(texture_);
        // Null makes the next begin() create a texture, while w_ and h_ stay so that holds() can
        // match the pixels.
        texture_ = nullptr;
    }
    count_ = count;
    hash_ = hash;
    ++paints_;
}

std::size_t StillBackdrop::bytes() const {
    return (texture_ ? std::size_t(w_) * std::size_t(h_) * 4 : 0) + pixels_.size() * sizeof(Uint32);
}

void StillBackdrop::clear() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    w_ = h_ = 0;
    count_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

}  // namespace platform
