#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/keys.h"
#include "platform/engine/node.h"
#include "platform/engine/pointer.h"

namespace platform {

class Component;
class Keyboard;

using ScreenBuilder = std::function<void(Node& root)>;
using TemplateBuilder = std::function<void(Node& root)>;

// The backend-neutral heart of the platform: the scene (the current screen's
// root and the roots kept across screens), the frame loop, pointer routing,
// screens and templates by name, and the main-thread queue.
class Engine {
public:
    Engine();
    ~Engine();

    // ---- frame loop -------------------------------------------------------
    // Runs one frame: posted tasks, a pending screen load, queued pointer
    // input, starts, updates, end-of-frame destruction. The first frame of an
    // engine always runs with a frame time of 0.
    void frame(float dt);
    float delta_time() const { return delta_time_; }
    // Tests and tools may set the frame time seen outside of frame().
    void set_delta_time(float dt) { delta_time_ = dt; }
    long frame_count() const { return frame_count_; }
    // Seconds of frame time since the engine started.
    double time() const { return time_; }

    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

    // ---- screen and canvas -------------------------------------------------
    void set_screen_size(int width_px, int height_px);
    int screen_width() const { return screen_w_; }
    int screen_height() const { return screen_h_; }
    static constexpr float kReferenceHeight = 1920.0f;
    // Pixels per layout unit, and the canvas size in layout units.
    float canvas_scale() const { return screen_h_ / kReferenceHeight; }
    Vec2 canvas_size() const;
    Vec2 pixel_to_canvas(Vec2 px) const;
    // Where the screen's top-left pixel sits in the window (a letterboxed
    // desktop window), for tools that address the window itself.
    Vec2 screen_origin() const { return screen_origin_; }
    void set_screen_origin(Vec2 px) { screen_origin_ = px; }
    Vec2 canvas_to_pixel(Vec2 c) const;

    // ---- screens ------------------------------------------------------------
    void register_screen(const std::string& name, ScreenBuilder build);
    bool has_screen(const std::string& name) const;
    // Replaces the current screen at the start of the next frame.
    void load_screen(const std::string& name);
    const std::string& current_screen() const { return current_name_; }
    const std::string& pending_screen() const { return pending_name_; }
    Node& screen_root() { return *screen_root_; }
    // Roots that survive screen loads (runners, the music player).
    Node& kept_root() { return *kept_root_; }
    // A new root object in the current screen.
    Node* create_object(const std::string& name);
    // Moves a root object out of the screen so loads do not destroy it.
    void keep_across_loads(Node* node);
    // Looks a node up by its path from the current screen's root,
    // e.g. "MainMenu/BtnAudio"; kept roots are found by their own name.
    Node* find(std::string_view path) const;

    // ---- templates ----------------------------------------------------------
    void register_template(const std::string& name, TemplateBuilder build);
    bool has_template(const std::string& name) const;
    // Builds a copy of the template under parent (the current screen's root
    // when null); awake/enable run before this returns.
    Node* instantiate(const std::string& name, Node* parent = nullptr);

    // ---- input --------------------------------------------------------------
    void pointer_down(Vec2 pixel);
    void pointer_move(Vec2 pixel);
    void pointer_up(Vec2 pixel);
    // A mouse wheel over the pixel, in notches (positive: away from the user).
    void pointer_scroll(Vec2 pixel, float notches);
    // The node that a press at this pixel would reach first (nullptr: none).
    Node* hit_test(Vec2 pixel) const;
    // Where the pointer was at the last input routed, in pixels, and
    // whether it is held down: for controls that follow a finger each frame.
    Vec2 pointer_position() const { return pointer_px_; }
    bool pointer_held() const { return pointer_held_; }
    // Pixels the pointer must travel before a press turns into a drag.
    float drag_threshold_px = 8.0f;
    // A key, routed with the frame's input (see Keyboard).
    void key(Key k);
    Keyboard& keyboard() { return *keyboard_; }

    // ---- app lifecycle ------------------------------------------------------
    // Tells every active component, kept ones first, that the app goes to
    // the background (true) or comes back to the foreground (false). The
    // backend sends it on the main thread, outside of a frame.
    void application_pause(bool paused);

    // ---- main-thread queue --------------------------------------------------
    // Safe from any thread; runs at the start of the next frame.
    void post(std::function<void()> task);

    // Called by post() from any thread, so a sleeping frame loop wakes up.
    void set_wake_hook(std::function<void()> wake) { wake_ = std::move(wake); }
    // Destroys every node now (end of a run or of a test).
    void clear();

    // Runs awake/on_enable for components added since the last call.
    void activate_pending();
    // Is anything going to change on screen without input? The desktop loop
    // sleeps while this is false.
    bool busy() const;
    // Posted tasks or a screen to load: the next frame is due at once.
    bool has_work() const;
    // The frames a second the scene needs while busy: the highest of the
    // animating components' rates, the target frame rate for one that gives
    // none, for input under way or for a pending load or task; 0 when
    // nothing is busy. Never above the target frame rate.
    float frame_rate_needed() const;
    // ---- random numbers ------------------------------------------------------
    // The source of the app's random draws: seeded from the system, and from
    // a fixed number when a script drives the run, so that run repeats.
    std::mt19937& random() { return random_; }
    void seed_random(std::uint32_t seed) { random_.seed(seed); }

    // Marks that something changed and the next frame must draw.
    void request_redraw() { redraw_ = true; }
    bool take_redraw();

    // Used by Node.
    void schedule_destroy(Node* node);
    void component_added(Component* c);

private:
    std::mt19937 random_{std::random_device{}()};

    void apply_pending_load();
    void process_input();
    void run_starts_and_updates();
    void destroy_scheduled();
    void collect(Node& n, std::vector<Component*>& out);

    struct PendingPointer {
        enum Kind { Down, Move, Up, Scroll } kind;
        Vec2 pixel;
        float notches = 0;
    };
    void handle_pointer(const PendingPointer& p);

    float delta_time_ = 0;
    long frame_count_ = 0;
    double time_ = 0;
    int target_frame_rate_ = 60;
    int screen_w_ = 1080;
    int screen_h_ = 1920;
    Vec2 screen_origin_{};

    std::unique_ptr<Node> screen_root_;
    std::unique_ptr<Node> kept_root_;
    std::map<std::string, ScreenBuilder> screens_;
    std::map<std::string, TemplateBuilder> templates_;
    std::string current_name_;
    std::string pending_name_;

    std::vector<std::pair<Watch, Component*>> pending_;
    std::vector<std::pair<Watch, Component*>> frame_list_;
    std::function<void()> wake_;
    std::vector<Node*> to_destroy_;

    std::mutex posted_mutex_;
    std::deque<std::function<void()>> posted_;

    std::vector<PendingPointer> pointer_queue_;
    Vec2 pointer_px_{};
    bool pointer_held_ = false;
    std::vector<Key> key_queue_;
    std::unique_ptr<Keyboard> keyboard_;
    struct Press;
    std::unique_ptr<Press> press_;
    bool redraw_ = true;
};

}  // namespace platform
