#pragma once

#include <SDL2/SDL_rect.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// What a kept canvas shows, as the draw operations that painted it, and the
// areas a new frame has to paint again: where an operation came, went or
// changed (by its hash or its bounds).
class DamageTracker {
public:
    struct Drawn {
        std::uint64_t hash = 0;
        SDL_Rect bounds{};  // every pixel it may touch
        // Painted whole or not at all: an area that touches it grows to hold it.
        bool whole = false;
    };

    // The areas to paint so the canvas, `output_w` x `output_h`, shows
    // `frame` (all of it when `everything`, or when most of it changed);
    // from then on the canvas shows `frame`.
    std::vector<SDL_Rect> advance(std::vector<Drawn> frame, int output_w, int output_h, bool everything);
    // How many of `frame`'s first operations are the very ones the canvas
    // shows (call before advance()).
    std::size_t same_start(const std::vector<Drawn>& frame) const;

private:
    std::vector<SDL_Rect> damage(const std::vector<Drawn>& frame, int output_w, int output_h) const;

    std::vector<Drawn> shown_;
};

}  // namespace platform
