#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "platform/engine/math.h"

namespace platform {

class Engine;
class Resources;

// The picture of the first frame, kept on disk for the next start, as a
// phone keeps an app's launch image: when the next run's first frame would
// be the same (same scene, same size, same picture and font files, same
// program), it is shown from there at once, and the textures it needs are
// made for the second frame instead.
class StartSnapshot {
public:
    // `fonts` tells what the font files are; `dir` empty turns it off.
    StartSnapshot(std::string dir, std::string fonts, Resources& resources);

    // What the first frame of `engine` at `w` x `h` pixels depends on; 0
    // when it cannot be told (pixels made at run time).
    std::uint64_t key(Engine& engine, int w, int h, const Color& background) const;
    // Copies the kept picture for `key` to the target; false when there is
    // none.
    bool show(SDL_Renderer* sdl, std::uint64_t key, int w, int h) const;
    // Keeps the target's picture for `key`.
    void store(SDL_Renderer* sdl, std::uint64_t key, int w, int h) const;

private:
    std::string path() const { return dir_ + "/first-frame.snapshot"; }

    std::string dir_;
    std::string fonts_;
    Resources& resources_;
};

}  // namespace platform
