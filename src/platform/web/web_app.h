#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/math.h"
#include "platform/sdl/app/phone_shape.h"
#include "platform/sdl/app/sdl_screen.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class Engine;
class Renderer;
class Resources;
class ScriptRunner;

// The page's frame loop: the SDL window is the page's canvas, filling the
// viewport at the device's pixel ratio with the app's phone-shaped screen in
// it. The browser calls frame() once per display refresh; a frame with
// nothing moving, queued or touched does nothing at all. Touch and mouse
// reach the engine's pointer; Escape, Backspace and the browser's back
// gesture are the back button; a hidden page is the app in the background.
class WebApp {
public:
    WebApp(Engine& engine, Resources& resources);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Starts SDL, the window and the renderer; false with `error` set.
    bool init(std::string& error);
    // Hands the loop to the browser; does not return.
    [[noreturn]] void run();

    // Runs once, right after the first frame is on screen.
    void after_first_frame(std::function<void()> f) { after_first_frame_ = std::move(f); }
    // Runs after every frame that ran (the preference store's flush).
    void after_each_frame(std::function<void()> f) { after_each_frame_ = std::move(f); }

    // From the page's listeners.
    void back_pressed();
    void visibility_changed(bool hidden);
    void viewport_changed();

    // Prints the live node tree (with the screen's place) to the console.
    void dump_nodes() const;

    // Drives the app with an automation script from the first frame on; its
    // output and errors go to the console, its pictures into the page's
    // file system. The loop keeps running while it lasts.
    void set_script(ScriptRunner* script);
    // The screen as the last frame left it, as a PNG file; the reason when not.
    std::string screenshot(const std::string& path);
    // The median time of the last 120 frames that ran, update and draw.
    double median_frame_ms() const;

    Color letterbox = Color::rgb(0x151233);

private:
    void frame();
    void handle(const SDL_Event& e);
    void update_screen_size();
    void set_paused(bool paused);

    Engine& engine_;
    Resources& resources_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::function<void()> after_first_frame_;
    std::function<void()> after_each_frame_;
    ScriptRunner* script_ = nullptr;
    bool woken_ = true;
    // In the canvas's pixels, the units of the node dump's rectangles.
    SdlScreen screen_{engine_, SdlScreen::Origin::DrawablePixels};
    bool paused_ = false;
    long frames_ = 0;
    std::array<double, 120> frame_ms_{};
    double last_ms_ = 0;
    std::string logged_screen_;
};

}  // namespace platform
