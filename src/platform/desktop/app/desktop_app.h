#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/sdl/app/phone_shape.h"
#include "platform/sdl/app/sdl_screen.h"
#include "platform/desktop/app/window_geometry_keeper.h"
#include "platform/desktop/app/window_visibility.h"
#include "platform/engine/math.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class Engine;
class Renderer;
class Resources;
class ScriptRunner;

struct DesktopAppConfig {
    int width = 540;
    int height = 960;
    bool headless = false;
    std::optional<double> fixed_dt;
    std::optional<long> frames;
    bool list_nodes = false;
    // Wall-clock seconds after which the run ends, idle or not; unlike a
    // frame count it keeps the idle loop as a user meets it.
    std::optional<double> quit_after;
    // Around the phone-shaped screen in a window of another shape.
    Color letterbox = Color::rgb(0x151233);
    // Where a real window keeps its size and place between runs; empty: not
    // kept. With `size_given` the window opens at width × height, centred.
    std::string window_file;
    bool size_given = false;
};

// The desktop frame loop: an SDL window and renderer, mouse input into the
// engine, frames at the rate that what moves needs (the target frame rate at
// most), none at all while nothing does, and none drawn while the window
// is minimised, hidden or covered.
class DesktopApp {
public:
    DesktopApp(Engine& engine, Resources& resources, DesktopAppConfig config);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Starts SDL, the window and the renderer; false with `error` set when
    // it cannot.
    bool init(std::string& error);
    // Runs until the window closes, the frame count is reached or the script
    // ends; returns the process exit status.
    int run(ScriptRunner* script);

    // Restores and raises the window (a second start asked for it).
    void bring_forward();

    // Draws the scene as it stands and saves it (the script's screenshot).
    std::string screenshot(const std::string& path);

    // Runs once, right after the first frame the scene drew itself is
    // presented (or the first frame, when it was not drawn), unless the run
    // ends with that frame: where start-up work that the first frame does
    // not need begins.
    void after_first_frame(std::function<void()> f) { after_first_frame_ = std::move(f); }

    // Frames presented so far.
    long presented() const { return presented_; }

private:
    void handle(const SDL_Event& e);
    void set_window_icon();
    // Sends the app's pause event when the state changes.
    void set_paused(bool paused);
    // Tells the keeper where the window is, unless it is minimised.
    void note_window_geometry();
    bool draw();

    Engine& engine_;
    Resources& resources_;
    DesktopAppConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::function<void()> after_first_frame_;
    std::unique_ptr<WindowGeometryKeeper> window_keeper_;
    std::optional<PixelRect> place_after_frame_;  // where a kept window goes once framed
    bool sdl_started_ = false;
    bool quit_ = false;
    bool woken_ = true;        // input or a window change since the last frame
    SdlScreen screen_{engine_, SdlScreen::Origin::WindowCoordinates};
    std::string logged_screen_;
    bool paused_ = false;      // minimised or hidden
    bool covered_ = false;     // wholly under other windows
    WindowVisibility visibility_;
    long presented_ = 0;
    bool redraw_wanted_ = false;  // the engine asked for a draw not made yet
    bool started_after_first_ = false;  // after_first_frame_ has run
    void wait_idle();
    // Waits for an event or a posted task until `until` at the latest.
    void wait_until(std::chrono::steady_clock::time_point until);
    // Nothing of the window can be seen: nothing is drawn.
    bool unseen() const { return paused_ || covered_; }

    // Set from any thread by the engine's wake hook (a task was posted).
    struct Wake {
        std::mutex mutex;
        std::condition_variable cv;
        bool pending = false;
        std::uint32_t event = 0;
    };
    std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();
};

}  // namespace platform
