#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/sdl/render/turned_blend.h"

namespace platform {

// Rotated copies of pictures for the software renderer. SDL rotates the
// whole picture in scratch surfaces at every rotated copy, which makes an
// animated turn cost several full-screen copies a frame; a copy turned once
// per picture, size and angle step is then copied plainly. Kept under a
// byte budget, least recently used first out, and freed when unused a while.
class TurnedCopies {
public:
    struct Turned {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int ox = 0, oy = 0;  // where the unturned picture's corner lies in it
        long last_used = 0;
        // Where it shows anything (visible_parts.h): a turned picture's
        // corners are clear, and only these are blended.
        std::vector<SDL_Rect> parts;
        // An upright copy's pieces apart (visible_parts.h), which a picture
        // still turning is turned from one by one; empty when turned.
        std::vector<SDL_Rect> pieces;
        // Kept in memory instead of the texture: the copy premultiplied,
        // which the renderer blends itself (an upright one's pieces it turns).
        std::vector<Uint32> pixels;
        ShownBlocks blocks;  // of an upright one's pixels
    };

    explicit TurnedCopies(SDL_Renderer* sdl, std::size_t budget_bytes = kDefaultBudget);
    ~TurnedCopies();
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;

    // `src` texels of `source` drawn w x h and turned by `angle` degrees about
    // their centre, as SDL_RenderCopyEx draws them, under `key`; made now if
    // it is not kept in the form asked for: a texture, or `in_memory` its
    // pixels (turned_blend.h turns it, not SDL). Changes the render target:
    // call it outside painting.
    const Turned* make(std::uint64_t key, SDL_Texture* source, const SDL_Rect& src, int w, int h, double angle,
                       bool in_memory = false);
    // The copy kept under `key`, or nullptr.
    const Turned* find(std::uint64_t key);

    // Counts a frame and frees what was not used recently.
    void end_frame();
    void clear();
    // 0 keeps none: every rotated copy is made by SDL as it is drawn.
    void set_budget(std::size_t bytes) {
        budget_ = bytes;
        clear();
    }
    std::size_t budget() const { return budget_; }
    std::size_t size() const { return kept_.size(); }
    std::size_t bytes() const { return bytes_; }

    // The angle step of the kept copies, in degrees.
    static constexpr double kAngleStep = 0.25;
    // A picture turned by at least kFastTurn degrees since the last frame is
    // drawn in kFastStep steps: a wound sphere jumps tens of degrees a frame,
    // and its eight copies fit the budget beside the fine ones.
    static constexpr double kFastTurn = 30;
    static constexpr double kFastStep = 45;
    static constexpr std::size_t kDefaultBudget = 80u << 20;

private:
    // `src` of `source` copied into `dst` of the cleared `target` as it is,
    // turned by `angle`, and read back (empty when it cannot be).
    std::vector<Uint32> draw_into(SDL_Texture* target, SDL_Texture* source, const SDL_Rect& src, const SDL_FRect& dst,
                                  double angle);
    void drop(std::unordered_map<std::uint64_t, Turned>::iterator it);

    SDL_Renderer* sdl_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    long frame_ = 0;
    std::unordered_map<std::uint64_t, Turned> kept_;
};

}  // namespace platform
