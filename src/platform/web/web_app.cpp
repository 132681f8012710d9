#include "platform/web/web_app.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/app/node_dump.h"
#include "platform/sdl/app/script_runner.h"
#include "platform/sdl/app/sdl_screen.h"
#include "platform/sdl/render/renderer.h"

namespace {

platform::WebApp* the_app = nullptr;

// A frame never advances time by more than this (a tab that was throttled).
constexpr double kMaxFrameTime = 0.1;

// The browser's back (a gesture, the system's button) pops a history entry
// the page keeps pushed; each pop is one press of the app's back button.
// An entry pushed without a user's touch may be skipped by the browser, so
// one is pushed again at the next touch after a pop.
EM_JS(void, web_listen_to_page, (), {
    var armed = false;
    function arm() {
        if (armed) return;
        armed = true;
        history.pushState({velunora: 1}, "");
    }
    arm();
    window.addEventListener('popstate', function() {
        armed = false;
        arm();
        _velunora_web_back();
    });
    window.addEventListener('touchend', function() { if (!armed) arm(); }, true);
    window.addEventListener('click', function() { if (!armed) arm(); }, true);
    // A turn of the phone, the browser's bars coming and going: the canvas
    // takes the new viewport (SDL follows only the canvas's own size).
    window.addEventListener('resize', function() { _velunora_web_viewport(); });
});

// For the page's own timeline (the benchmark reads it).
EM_JS(void, web_mark_first_frame, (), { performance.mark('velunora-first-frame'); });

EM_JS(int, web_viewport_width, (), { return window.innerWidth | 0; });
EM_JS(int, web_viewport_height, (), { return window.innerHeight | 0; });

// The screen's safe area, in CSS pixels from each edge: what a notch, rounded
// corners or the home indicator cover. The page's probe (index.html) is
// padded by env(safe-area-inset-*), which the browser sets.
EM_JS(int, web_safe_inset, (int edge), {
    var probe = document.getElementById('safe-area');
    if (!probe) return 0;
    var style = getComputedStyle(probe);
    var value = [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft][edge];
    return Math.max(0, Math.round(parseFloat(value) || 0));
});


EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (the_app) the_app->visibility_changed(e->hidden);
    return EM_FALSE;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void velunora_web_back() {
    if (the_app) the_app->back_pressed();
}
EMSCRIPTEN_KEEPALIVE void velunora_web_viewport() {
    if (the_app) the_app->viewport_changed();
}
// For a look from the browser's console or a test driver.
EMSCRIPTEN_KEEPALIVE void velunora_web_dump() {
    if (the_app) the_app->dump_nodes();
}
// The median time of the last frames that ran (update and draw), in ms.
EMSCRIPTEN_KEEPALIVE double velunora_web_frame_ms() { return the_app ? the_app->median_frame_ms() : 0; }
}

namespace platform {

WebApp::WebApp(Engine& engine, Resources& resources) : engine_(engine), resources_(resources) {}

WebApp::~WebApp() {
    if (the_app == this) the_app = nullptr;
    engine_.set_wake_hook({});
    renderer_.reset();
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool WebApp::init(std::string& error) {
    // Keys are the page's (SDL's default): a tap does not focus the canvas.
    // A finger is the mouse: the engine has one pointer.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }
    // Resizable: SDL follows the page's viewport.
    window_ = SDL_CreateWindow("Velunora", 0, 0, std::max(1, web_viewport_width()), std::max(1, web_viewport_height()),
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("cannot open the canvas: ") + SDL_GetError();
        return false;
    }
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_renderer_, &info);
    log(std::string("drawing with the ") + (info.name ? info.name : "?") + " renderer");
    renderer_ = Renderer::create(sdl_renderer_, resources_, error);
    if (!renderer_) return false;
    renderer_->letterbox = letterbox;
    screen_.attach(window_, sdl_renderer_, renderer_.get());
    update_screen_size();

    // A task posted by a callback of the page wakes an idle loop.
    engine_.set_wake_hook([this] { woken_ = true; });
    the_app = this;
    web_listen_to_page();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
    return true;
}

// The phone's shape within the safe area; the letterbox colour fills what
// the notch and the home indicator cover.
void WebApp::update_screen_size() {
    if (screen_.place({web_safe_inset(0), web_safe_inset(1), web_safe_inset(2), web_safe_inset(3)}))
        renderer_->refresh_output();
}

void WebApp::viewport_changed() {
    int w = web_viewport_width(), h = web_viewport_height();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (w > 0 && h > 0 && (w != ww || h != wh)) SDL_SetWindowSize(window_, w, h);
    update_screen_size();
    woken_ = true;
}

void WebApp::back_pressed() {
    engine_.key(Key::Back);
    woken_ = true;
}

void WebApp::visibility_changed(bool hidden) { set_paused(hidden); }

void WebApp::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    engine_.application_pause(paused);
    // What the pause wrote reaches the disk before the page may be closed.
    if (after_each_frame_) after_each_frame_();
    woken_ = true;
}

void WebApp::dump_nodes() const { platform::dump_nodes(engine_, std::cout); }

double WebApp::median_frame_ms() const {
    std::vector<double> times(frame_ms_.begin(), frame_ms_.begin() + std::min<long>(frames_, long(frame_ms_.size())));
    if (times.empty()) return 0;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void WebApp::set_script(ScriptRunner* script) {
    script_ = script;
    if (script_) script_->set_screenshot([this](const std::string& path) { return screenshot(path); });
}

std::string WebApp::screenshot(const std::string& path) {
    renderer_->draw(engine_);
    return renderer_->save_png(path);
}

void WebApp::handle(const SDL_Event& e) {
    if (screen_.handle(e, woken_) == SdlScreen::Change::Resized) {
        update_screen_size();
        woken_ = true;
    }
}

void WebApp::frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    const double now = emscripten_get_now();
    const int fps = engine_.target_frame_rate() > 0 ? engine_.target_frame_rate() : 60;
    const double period_ms = 1000.0 / fps;
    bool redraw = engine_.take_redraw();
    if (!script_ && !woken_ && !redraw && !engine_.busy()) {
        // Idle: the time until the next frame that runs is not frame time.
        last_ms_ = now - period_ms;
        return;
    }
    // A display faster than the app's rate skips refreshes.
    if (frames_ > 0 && now - last_ms_ < period_ms * 0.75) {
        if (redraw) engine_.request_redraw();
        return;
    }
    woken_ = false;
    double dt = frames_ == 0 ? 0.0 : std::min(kMaxFrameTime, (now - last_ms_) / 1000.0);
    last_ms_ = now;
    if (script_) {
        script_->advance(engine_, float(dt));
        if (script_->finished()) {
            // The page stays: only the script ends.
            if (script_->exit_status() != 0) std::cerr << script_->error() << std::endl;
            std::cout << "script finished with status " << script_->exit_status() << std::endl;
            script_ = nullptr;
        }
    }
    engine_.frame(float(dt));
    if (engine_.current_screen() != logged_screen_) {
        logged_screen_ = engine_.current_screen();
        log("screen " + logged_screen_);
    }
    if (renderer_->draw(engine_)) {
        SDL_RenderPresent(sdl_renderer_);
        renderer_->after_present();
    }
    frame_ms_[std::size_t(frames_) % frame_ms_.size()] = emscripten_get_now() - now;
    if (++frames_ == 1) {
        web_mark_first_frame();
        if (after_first_frame_) after_first_frame_();
    }
    if (after_each_frame_) after_each_frame_();
}

void WebApp::run() {
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebApp*>(self)->frame(); }, this, 0, 1);
    __builtin_unreachable();
}

}  // namespace platform
