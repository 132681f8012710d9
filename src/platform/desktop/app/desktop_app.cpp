#include "platform/desktop/app/desktop_app.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/desktop/app/sdl_picture_memory.h"
#include "platform/sdl/app/node_dump.h"
#include "platform/sdl/app/phone_shape.h"
#include "platform/sdl/render/renderer.h"
#include "platform/sdl/app/script_runner.h"
#include "platform/sdl/app/sdl_screen.h"
#include "platform/engine/engine.h"
#include "platform/resources.h"
#include "platform/log.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Posted tasks wake an idle loop through an event; the timeout is only a
// safety net.
constexpr int kIdleWaitMs = 250;
// A frame never advances time by more than this, so a stall (a debugger, a
// slow disk) does not make animations jump to their end; it is above the
// longest wait an animation asks for between its frames.
constexpr double kMaxFrameTime = 0.3;
// The fewest frames a second an animation gets, and the most while nothing
// of the window can be seen: those frames only keep time going (the
// player's place, the media controls), they draw nothing.
constexpr float kMinFrameRate = 4;
constexpr float kUnseenFrameRate = 2;
// Frames run after the first screen's load before --list-nodes prints.
constexpr int kListAfterFrames = 2;

// The start-up benchmark asks, through the environment, for the monotonic
// time of the first presented frame that the scene drew itself (not a
// picture of it), written to the file it names.
void mark_first_frame() {
    const char* path = std::getenv("VELUNORA_MARK_FIRST_FRAME");
    if (!path || !*path) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
        std::fclose(f);
    }
}


// The parts of each display that panels and docks leave to windows.
std::vector<PixelRect> usable_displays() {
    std::vector<PixelRect> out;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

}  // namespace

DesktopApp::DesktopApp(Engine& engine, Resources& resources, DesktopAppConfig config)
    : engine_(engine), resources_(resources), config_(config) {}

DesktopApp::~DesktopApp() {
    engine_.set_wake_hook({});
    renderer_.reset();
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_started_) {
        if (TTF_WasInit()) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
}

// The logo as the window's icon. Rasterising it costs a few milliseconds,
// so it waits until the first frame is on screen.
void DesktopApp::set_window_icon() {
    if (config_.headless || !window_) return;
    const std::string path = resources_.file_path("img/logo.svg");
    if (path.empty()) return;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return;
    SDL_Surface* icon = IMG_LoadSizedSVG_RW(file, 128, 128);
    SDL_RWclose(file);
    if (!icon) {
        warn(std::string("no window icon: ") + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

bool DesktopApp::init(std::string& error) {
    // Without this the software window surface goes through OpenGL, about
    // three times slower at phone resolutions.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Follow the desktop's screen saver setting; only downloads hold it off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Before SDL makes the window's pixels.
    use_populated_memory_for_sdl_pictures();
    if (config_.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    sdl_started_ = true;
    Uint32 event = SDL_RegisterEvents(1);
    wake_->event = event == Uint32(-1) ? 0 : event;
    engine_.set_wake_hook([wake = wake_] {
        {
            std::lock_guard lock(wake->mutex);
            // One wake-up in the queue is enough, however many tasks arrive.
            if (wake->pending) return;
            wake->pending = true;
        }
        wake->cv.notify_one();
        if (wake->event != 0) {
            SDL_Event e{};
            e.type = wake->event;
            SDL_PushEvent(&e);
        }
    });
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (config_.headless ? SDL_WINDOW_HIDDEN : 0);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = config_.width, h = config_.height;
    const bool keep_geometry = !config_.headless && !config_.window_file.empty();
    std::optional<WindowGeometry> kept;
    if (keep_geometry && !config_.size_given) {
        kept = read_window_geometry(config_.window_file);
        // Whatever the file holds, the window opens where it can be seen.
        if (std::vector<PixelRect> displays = usable_displays(); !displays.empty()) {
            WindowGeometry g = place_window(kept, displays, w, h);
            x = g.rect.x, y = g.rect.y, w = g.rect.w, h = g.rect.h;
            if (g.maximised) flags |= SDL_WINDOW_MAXIMIZED;
        }
    }
    window_ = SDL_CreateWindow("Velunora", x, y, w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // A window manager that frames the window puts the frame where the
    // window asked to be; once the frame is known, the window itself is put
    // there, so a kept place does not creep by a title bar at every start.
    if (kept && !(flags & SDL_WINDOW_MAXIMIZED)) place_after_frame_ = PixelRect{x, y, w, h};
    if (keep_geometry) {
        PixelRect opened{x, y, w, h};
        if (x == int(SDL_WINDOWPOS_CENTERED)) SDL_GetWindowPosition(window_, &opened.x, &opened.y);
        // A size from the command line is for this run: only what the user
        // changes after the window opened replaces the kept geometry.
        if (config_.size_given) kept = WindowGeometry{opened, false};
        window_keeper_ =
            std::make_unique<WindowGeometryKeeper>(config_.window_file, kept, opened, SteadyClock::now());
    }
    if (!config_.headless) SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    if (!config_.headless) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl_renderer_) sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    // After the renderer, which may have made the window anew for OpenGL.
    if (!config_.headless) visibility_.watch(window_);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl_renderer_, &info);
    log(std::string("drawing with the ") + (info.name ? info.name : "?") + " renderer" +
        (config_.headless ? ", headless" : ""));

    renderer_ = Renderer::create(sdl_renderer_, resources_, error);
    if (!renderer_) return false;
    renderer_->letterbox = config_.letterbox;
    renderer_->textures().use_disk_cache(RasterCache::default_dir());
    renderer_->texts().use_disk_cache(RasterCache::default_dir());
    // The build's launch images sit beside the program; VELUNORA_LAUNCH_DIR
    // names another folder, or none when empty.
    const char* launch = std::getenv("VELUNORA_LAUNCH_DIR");
    renderer_->use_start_snapshot(RasterCache::default_dir(), launch ? launch : StartSnapshot::default_launch_dir());
    screen_.attach(window_, sdl_renderer_, renderer_.get());
    screen_.place();
    return true;
}

void DesktopApp::note_window_geometry() {
    if (!window_keeper_) return;
    Uint32 flags = SDL_GetWindowFlags(window_);
    // The app has no fullscreen mode of its own; a minimised window keeps
    // the place it will come back to.
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN)) return;
    PixelRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    if (place_after_frame_) {
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0 && (top || left)) {
            if (r.x != place_after_frame_->x || r.y != place_after_frame_->y)
                SDL_SetWindowPosition(window_, place_after_frame_->x, place_after_frame_->y);
            place_after_frame_.reset();
            return;
        }
    }
    if (r.w > 0 && r.h > 0) window_keeper_->note(r, (flags & SDL_WINDOW_MAXIMIZED) != 0, SteadyClock::now());
}

void DesktopApp::handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        quit_ = true;
        return;
    }
    if (e.type == SDL_SYSWMEVENT) {
        if (std::optional<bool> covered = visibility_.covered(e); covered && *covered != covered_) {
            covered_ = *covered;
            log(covered_ ? "the window is covered: nothing is drawn" : "the window is uncovered");
            if (!covered_) renderer_->refresh_output();
            woken_ = true;
        }
        return;
    }
    switch (screen_.handle(e, woken_)) {
    case SdlScreen::Change::Resized:
        // Window managers honour the minimum size; without one the X
        // server lets a window shrink to nothing.
        if (!config_.headless && (e.window.data1 < kMinWindowWidth || e.window.data2 < kMinWindowHeight))
            SDL_SetWindowSize(window_, std::max<int>(e.window.data1, kMinWindowWidth),
                              std::max<int>(e.window.data2, kMinWindowHeight));
        screen_.place();
        note_window_geometry();
        woken_ = true;
        break;
    case SdlScreen::Change::Moved:
    case SdlScreen::Change::Maximized:
        note_window_geometry();
        break;
    case SdlScreen::Change::Exposed:
        renderer_->refresh_output();
        woken_ = true;
        break;
    case SdlScreen::Change::Hidden:
        set_paused(true);
        break;
    case SdlScreen::Change::Shown:
        // Mapping the window rewrote its size hints: the window manager
        // hears of the minimum size again.
        if (!config_.headless) SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
        set_paused(false);
        note_window_geometry();
        break;
    case SdlScreen::Change::None:
        break;
    }
}

void DesktopApp::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // With the count, a test can tell that nothing was drawn meanwhile.
    log(std::string(paused ? "to the background" : "back from the background") + " after " +
        std::to_string(presented_) + " frames presented");
    engine_.application_pause(paused);
    woken_ = true;
}

void DesktopApp::wait_idle() {
    if (config_.headless) {
        // The offscreen driver has no event source to sleep on (SDL would
        // poll it every millisecond); only posted tasks can wake us.
        std::unique_lock lock(wake_->mutex);
        wake_->cv.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs), [&] { return wake_->pending; });
        wake_->pending = false;
        return;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, kIdleWaitMs)) handle(e);
    std::lock_guard lock(wake_->mutex);
    wake_->pending = false;
}

void DesktopApp::wait_until(SteadyClock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - SteadyClock::now()).count();
    if (left <= 0) return;
    if (config_.headless) {
        std::unique_lock lock(wake_->mutex);
        wake_->cv.wait_until(lock, until, [&] { return wake_->pending; });
        wake_->pending = false;
        return;
    }
    SDL_Event e;
    // SDL counts whole milliseconds; the last part of one is slept.
    if (left < 1000) {
        std::this_thread::sleep_until(until);
    } else if (SDL_WaitEventTimeout(&e, int(left / 1000))) {
        handle(e);
    }
    std::lock_guard lock(wake_->mutex);
    wake_->pending = false;
}

bool DesktopApp::draw() { return renderer_->draw(engine_); }

void DesktopApp::bring_forward() {
    log("a second start on the same data folder: bringing the window forward");
    if (!window_) return;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    renderer_->refresh_output();
    woken_ = true;
}

std::string DesktopApp::screenshot(const std::string& path) {
    draw();
    return renderer_->save_png(path);
}

int DesktopApp::run(ScriptRunner* script) {
    // Scripts, frame counts and listings must keep going, idle or not, at
    // the target frame rate.
    bool always_run = script || config_.frames || config_.list_nodes;
    int status = 0;
    long frames = 0;
    int frames_since_screen = -1;
    bool scene_shown = false;
    // A picture stood in for the first frame: the scene's own comes at once.
    bool at_once = false;
    auto period_of = [](float fps) {
        return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps));
    };
    auto full_rate = [&] { return float(engine_.target_frame_rate() > 0 ? engine_.target_frame_rate() : 60); };
    auto last = SteadyClock::now();
    auto next_due = last;
    std::optional<SteadyClock::time_point> deadline;
    if (config_.quit_after)
        deadline = last + std::chrono::duration_cast<SteadyClock::duration>(
                              std::chrono::duration<double>(*config_.quit_after));

    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_ || (deadline && SteadyClock::now() >= *deadline)) break;
        // The idle wait wakes at least every kIdleWaitMs, so this comes round.
        if (window_keeper_) window_keeper_->tick(SteadyClock::now());

        if (!always_run) {
            redraw_wanted_ = engine_.take_redraw() || redraw_wanted_;
            float rate = engine_.frame_rate_needed();
            // Unseen, time goes on slowly and only input, posted tasks and
            // window changes get a frame at once.
            if (unseen()) rate = std::min(rate, kUnseenFrameRate);
            bool now_wanted = woken_ || engine_.has_work() || (redraw_wanted_ && !unseen());
            if (!now_wanted && rate <= 0) {
                wait_idle();
                // Time spent idle is not frame time.
                last = SteadyClock::now() - period_of(full_rate());
                next_due = SteadyClock::now();
                continue;
            }
            // Never faster than the target rate; an animation waits for
            // its next frame, input that comes meanwhile does not.
            auto due = at_once ? SteadyClock::now() : now_wanted ? last + period_of(full_rate()) : next_due;
            if (deadline) due = std::min(due, *deadline);
            if (SteadyClock::now() < due) {
                wait_until(due);
                continue;
            }
        }
        woken_ = false;
        at_once = false;

        auto now = SteadyClock::now();
        double dt = config_.fixed_dt ? *config_.fixed_dt
                                     : std::min(kMaxFrameTime, std::chrono::duration<double>(now - last).count());
        last = now;

        if (script) {
            script->advance(engine_, float(dt));
            if (script->finished()) {
                status = script->exit_status();
                if (status != 0) {
                    std::cerr << script->error() << std::endl;
                    log(script->error());
                }
                break;
            }
        }
        engine_.frame(float(dt));
        // Which screen shows, for the log and for tests that watch a window.
        if (engine_.current_screen() != logged_screen_) {
            logged_screen_ = engine_.current_screen();
            log("screen " + logged_screen_);
        }
        // A frame where nothing changed has nothing new to show, and one
        // nobody can see shows nothing: what changed is drawn once the
        // window is seen again.
        if (always_run || !unseen()) {
            redraw_wanted_ = false;
            if (draw()) {
                SDL_RenderPresent(sdl_renderer_);
                ++presented_;
                if (!scene_shown && renderer_->scene_drawn()) {
                    scene_shown = true;
                    mark_first_frame();
                }
                at_once = !scene_shown;
                renderer_->after_present();
            }
        }
        ++frames;

        if (config_.list_nodes) {
            if (frames_since_screen < 0 && !engine_.current_screen().empty()) frames_since_screen = 0;
            if (frames_since_screen >= 0 && frames_since_screen++ >= kListAfterFrames) {
                dump_nodes(engine_, std::cout);
                break;
            }
        }
        if (config_.frames && frames >= *config_.frames) break;
        // After a picture of the first frame, what the first frame does not
        // need waits for the scene's own: loading the late module would hold
        // the library loader while that frame opens the picture libraries.
        if (!started_after_first_ && !at_once) {
            started_after_first_ = true;
            set_window_icon();
            if (after_first_frame_) after_first_frame_();
        }

        if (always_run) {
            if (at_once) continue;
            next_due += period_of(full_rate());
            auto after = SteadyClock::now();
            if (next_due > after)
                std::this_thread::sleep_until(next_due);
            else
                next_due = after;  // behind: start counting again rather than rush
            continue;
        }
        // The next frame comes when what moves needs it.
        float rate = std::clamp(engine_.frame_rate_needed(), kMinFrameRate, full_rate());
        if (unseen()) rate = std::min(rate, kUnseenFrameRate);
        next_due = std::max(next_due + period_of(rate), now);
        if (next_due > now + period_of(rate)) next_due = now + period_of(rate);
    }
    // Closing goes to the background for good: what must happen while the
    // app is away (the reminders) is set up before the process ends.
    set_paused(true);
    if (window_keeper_) window_keeper_->flush();
    return status;
}

}  // namespace platform
