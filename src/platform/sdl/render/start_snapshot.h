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
//
// A start with an empty cache has no picture of its own yet; the build makes
// launch images of the first screen at the phone's usual sizes
// (launch-WxH.snapshot in a folder beside the program). One of them is shown,
// scaled to the window, when the scene is the same whatever its size.
class StartSnapshot {
public:
    // What a first frame depends on: `scene` whatever the size, `frame` at
    // one size too. 0 when it cannot be told (pixels made at run time).
    struct Keys {
        std::uint64_t scene = 0;
        std::uint64_t frame = 0;
    };

    // `fonts` tells what the font files are; `dir` empty turns it off.
    StartSnapshot(std::string dir, std::string fonts, Resources& resources);
    // Where the build's launch images are; empty: none.
    void use_launch_images(std::string dir) { launch_dir_ = std::move(dir); }

    Keys key(Engine& engine, int w, int h, const Color& background) const;
    // Copies the picture kept for this very frame to the whole target; false
    // when there is none.
    bool show(SDL_Renderer* sdl, Keys keys, int w, int h) const;
    // Copies the launch image of the scene nearest this size (in width)
    // into `dst`;
    // false when there is none. `scaled` tells whether it had another size.
    bool show_launch(SDL_Renderer* sdl, Keys keys, const SDL_Rect& dst, bool* scaled = nullptr) const;
    // Keeps the target's picture for these keys.
    void store(SDL_Renderer* sdl, Keys keys, int w, int h) const;

    // The folder of launch images beside the running program.
    static std::string default_launch_dir();

private:
    std::string path() const { return dir_ + "/first-frame.snapshot"; }
    std::string launch_path(int w, int h) const;

    std::string dir_;
    std::string launch_dir_;
    std::string fonts_;
    Resources& resources_;
};

}  // namespace platform
