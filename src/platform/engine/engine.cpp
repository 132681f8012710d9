/*
 * Runs the interface's frame loop over two node trees: one is emptied at each screen load, the
 * other survives it. Input, posted tasks, new components and screen requests are queued as they
 * arrive, and frame() works through them in a fixed order. Handlers may destroy nodes or
 * components while the engine still holds pointers to them, so component pointers are kept beside
 * a Watch and checked before a call. The same trees are walked to find what a pointer hits and how
 * often the screen has to be drawn.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/keyboard.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/log.h"

namespace platform {

// One gesture from Down to Up. The handlers are picked once at the press, so later moves go to the
// same controls even when the pointer leaves them.
struct Engine::Press {
    Watch hit_watch;
    Node* hit = nullptr;
    // Handlers chosen at the press, each with the watch of its component.
    PointerHandler* press = nullptr;
    Watch press_watch;
    PointerHandler* click = nullptr;
    Node* click_node = nullptr;
    Watch click_watch;
    PointerHandler* drag = nullptr;
    Watch drag_watch;
    // Kept in pixels because the drag threshold is in pixels; last_canvas is in canvas units
    // because event deltas are.
    Vec2 start_px;
    Vec2 last_canvas;
    bool dragging = false;
};

namespace {

template <class T>
bool live(const Watch& w, T* p) {
    // A null p means no handler was found; otherwise the watch tells whether its component still
    // exists.
    return p && w.alive();
}

// Nearest handler taking `kind`, from n upwards.
PointerHandler* nearest_handler(Node* n, unsigned kind, Node** where, Watch* watch) {
    for (; n; n = n->parent()) {
        for (auto& c : n->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            // A disabled component is passed over and the climb goes on, so an ancestor can take
            // the event instead.
            if (h && (h->pointer_kinds() & kind) && c->enabled()) {
                if (where) *where = n;
                if (watch) *watch = c->watch();
                return h;
            }
        }
    }
    return nullptr;
}

bool is_inside(const Node& ancestor, const Node* n) {
    // Starts at n itself, so a node counts as inside itself.
    for (; n; n = n->parent())
        if (n == &ancestor) return true;
    return false;
}

bool contains(const Node& n, Vec2 canvas) {
    // Local coordinates have their origin at the pivot: with a width of 200 and pivot x of 0.25,
    // the node spans -50 to 150. The edges count as inside.
    Vec2 local = n.local_to_canvas().inverse().apply(canvas);
    Vec2 s = n.size();
    float x0 = -s.x * n.rect.pivot.x, y0 = -s.y * n.rect.pivot.y;
    return local.x >= x0 && local.x <= x0 + s.x && local.y >= y0 && local.y <= y0 + s.y;
}

bool takes_rays(const Node& n) {
    if (auto* i = n.get<Image>(); i && i->raycast_target && i->enabled()) return true;
    if (auto* t = n.get<Text>(); t && t->raycast_target && t->enabled()) return true;
    return false;
}

// Depth-first, last drawn first.
Node* hit_in(Node& n, Vec2 canvas) {
    // An inactive node, or one being destroyed, hides its whole subtree from the pointer.
    if (!n.active_self() || n.destroying()) return nullptr;
    if (auto* g = n.get<Group>(); g && g->enabled() && !g->blocks_input) return nullptr;
    // A scroll view clips its content: nothing outside the viewport is hit.
    if (auto* sv = n.get<ScrollView>(); sv && !contains(n, canvas)) return nullptr;
    auto& kids = n.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Node* h = hit_in(**it, canvas)) return h;
    // The node itself comes after its children. They were tried even where they reach outside its
    // rectangle, since only a scroll view cuts them off.
    if (takes_rays(n) && contains(n, canvas)) return &n;
    return nullptr;
}

}  // namespace

Engine::Engine()
    : screen_root_(std::make_unique<Node>("")),
      kept_root_(std::make_unique<Node>("")),
      keyboard_(std::make_unique<Keyboard>(*this)) {
    screen_root_->is_root_ = kept_root_->is_root_ = true;
    set_screen_size(screen_w_, screen_h_);
}

Engine::~Engine() { clear(); }

void Engine::clear() {
    // The press holds raw pointers into the trees, so it goes before the nodes do.
    press_.reset();
    pending_.clear();
    to_destroy_.clear();
    // Children of the roots go one at a time, so a component's on_destroy can
    // still reach the engine and the other root.
    while (!screen_root_->children_.empty()) screen_root_->children_.pop_back();
    while (!kept_root_->children_.empty()) kept_root_->children_.pop_back();
}

// ---- frame loop -------------------------------------------------------------

void Engine::frame(float dt) {
    // The first frame gets a step of 0, so time spent before the loop began moves nothing.
    delta_time_ = frame_count_ == 0 ? 0.0f : dt;
    time_ += delta_time_;

    // Tasks are taken out under the lock and run without it, so a task may call post() without
    // deadlock; what it posts waits for the next frame.
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(posted_mutex_);
        tasks.swap(posted_);
    }
    for (auto& t : tasks) t();

    // The order matters. A new screen is built and awake before input reaches it, while a load
    // asked for by a click or an update waits for the next frame, so the calling handler's tree is
    // not torn down under it. Scheduled nodes are swept only after the updates.
    apply_pending_load();
    activate_pending();
    process_input();
    run_starts_and_updates();
    destroy_scheduled();
    keyboard_->place_ring();
    ++frame_count_;
}

void Engine::post(std::function<void()> task) {
    {
        // The lock ends before wake_ is called, so the callback does not run with the queue
        // locked.
        std::lock_guard lock(posted_mutex_);
        posted_.push_back(std::move(task));
    }
    if (wake_) wake_();
}

void Engine::component_added(Component* c) {
    pending_.emplace_back(c->watch(), c);
    redraw_ = true;
}

void Engine::activate_pending() {
    // Awake and enable may add components; those join the list and are
    // handled in this same call.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        // A copy, not a reference: awake() may add components, and the growing vector would leave
        // a reference dangling. The index loop is there for the same reason.
        auto [w, c] = pending_[i];
        if (!w.alive()) continue;
        Node& n = c->node();
        bool live_tree = false;
        {
            // A subtree not attached to either root is not live yet, so its components are not
            // woken here.
            const Node* r = &n;
            while (r->parent()) r = r->parent();
            live_tree = r == screen_root_.get() || r == kept_root_.get();
        }
        if (!live_tree || !n.active_in_hierarchy()) continue;  // woken on activation
        if (!c->awoken_) {
            // Set before the call because awake() may instantiate a template, which runs this
            // function again over the same list.
            c->awoken_ = true;
            c->awake();
        }
        // Checked afresh, since awake() may have destroyed or disabled the component or
        // deactivated its node.
        if (w.alive() && c->enabled_ && !c->enable_sent_ && n.active_in_hierarchy()) {
            c->enable_sent_ = true;
            c->on_enable();
        }
    }
    pending_.clear();
}

void Engine::collect(Node& n, std::vector<Component*>& out) {
    // Collects parents before children. An inactive node drops its whole subtree, and components
    // that have not been awoken are left out.
    if (!n.active_self() || n.destroying()) return;
    for (auto& c : n.components_)
        if (c->enabled_ && c->awoken_) out.push_back(c.get());
    for (auto& k : n.children_) collect(*k, out);
}

void Engine::run_starts_and_updates() {
    std::vector<Component*> list;
    collect(*kept_root_, list);
    collect(*screen_root_, list);
    frame_list_.clear();
    // The list is fixed here, so a component added during a start or update is first started in a
    // later frame.
    for (auto* c : list) frame_list_.emplace_back(c->watch(), c);

    // Every start of the frame runs before any update, in tree order.
    for (auto& [w, c] : frame_list_) {
        if (!w.alive() || c->started_ || !c->active_and_enabled()) continue;
        c->started_ = true;
        c->start();
    }
    for (auto& [w, c] : frame_list_) {
        // A component disabled during the start pass and enabled again later in it has missed its
        // start, so it also waits with its updates.
        if (!w.alive() || !c->started_ || !c->active_and_enabled()) continue;
        c->update();
    }
    frame_list_.clear();
}

void Engine::application_pause(bool paused) {
    // Components added since the last frame hear it too.
    activate_pending();
    std::vector<Component*> list;
    collect(*kept_root_, list);
    collect(*screen_root_, list);
    std::vector<std::pair<Watch, Component*>> targets;
    for (auto* c : list) targets.emplace_back(c->watch(), c);
    // A handler may destroy another component (or load a screen).
    for (auto& [w, c] : targets)
        if (w.alive() && c->active_and_enabled()) c->on_application_pause(paused);
}

void Engine::schedule_destroy(Node* node) {
    // The entry only signals that a sweep is due; the sweep finds the nodes by their destroying()
    // flag.
    to_destroy_.push_back(node);
    redraw_ = true;
}

static void sweep(Node& n) {
    auto& kids = const_cast<std::vector<std::unique_ptr<Node>>&>(n.children());
    // After an erase the next sibling sits at index i, so i advances only when the child stays.
    // The size is read anew each time because on_destroy may change the list.
    for (std::size_t i = 0; i < kids.size();) {
        if (kids[i]->destroying()) {
            // Take it out first: its components' on_destroy must not find it.
            std::unique_ptr<Node> dead = std::move(kids[i]);
            kids.erase(kids.begin() + long(i));
            dead.reset();
        } else {
            sweep(*kids[i]);
            ++i;
        }
    }
}

void Engine::destroy_scheduled() {
    // Destruction can schedule more (a component destroying another object).
    while (!to_destroy_.empty()) {
        to_destroy_.clear();
        sweep(*kept_root_);
        sweep(*screen_root_);
    }
}

bool Engine::busy() const { return frame_rate_needed() > 0; }

bool Engine::has_work() const {
    {
        std::lock_guard lock(const_cast<std::mutex&>(posted_mutex_));
        if (!posted_.empty()) return true;
    }
    // A key waiting for its control retries every frame.
    return !pending_name_.empty() || keyboard_->waiting();
}

float Engine::frame_rate_needed() const {
    // A target that is not positive counts as 60.
    const float full = float(target_frame_rate_ > 0 ? target_frame_rate_ : 60);
    if (has_work() || press_) return full;
    float rate = 0;
    std::vector<const Node*> stack{screen_root_.get(), kept_root_.get()};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->active_self()) continue;
        for (auto& c : n->components()) {
            if (!c->enabled() || !c->animating()) continue;
            float r = c->frame_rate();
            // A component's 0 means every frame, so it ends the search at the full rate. Otherwise
            // the highest request wins: with a target of 60, requests for 10 and 24 give 24. The
            // function's own 0 means that nothing is moving, which is what busy() tests.
            if (r <= 0 || r >= full) return full;
            rate = std::max(rate, r);
        }
        for (auto& k : n->children()) stack.push_back(k.get());
    }
    return rate;
}

bool Engine::take_redraw() {
    // Reading clears the flag, so one request is reported once.
    bool r = redraw_;
    redraw_ = false;
    return r;
}

// ---- screen and canvas ----------------------------------------------------

void Engine::set_screen_size(int w, int h) {
    // At least 1 each way, so a window of zero size cannot cause a division by zero in
    // canvas_size().
    screen_w_ = std::max(1, w);
    screen_h_ = std::max(1, h);
    screen_root_->root_size_ = kept_root_->root_size_ = canvas_size();
    redraw_ = true;
}

// The height is fixed and the width follows the aspect ratio: a 1000 by 500 screen gets a canvas
// twice as wide as it is high.
Vec2 Engine::canvas_size() const { return {kReferenceHeight * float(screen_w_) / float(screen_h_), kReferenceHeight}; }

// Pixels count down from the top, canvas units up from the bottom. At a scale of 2 on a screen 800
// pixels high, pixel (100, 200) is canvas point (50, 300); canvas_to_pixel() is the inverse.
Vec2 Engine::pixel_to_canvas(Vec2 px) const {
    float s = canvas_scale();
    return {px.x / s, (float(screen_h_) - px.y) / s};
}

Vec2 Engine::canvas_to_pixel(Vec2 c) const {
    float s = canvas_scale();
    return {c.x * s, float(screen_h_) - c.y * s};
}

// ---- screens ----------------------------------------------------------------

void Engine::register_screen(const std::string& name, ScreenBuilder build) { screens_[name] = std::move(build); }
bool Engine::has_screen(const std::string& name) const { return screens_.count(name) != 0; }

void Engine::load_screen(const std::string& name) {
    if (!has_screen(name)) {
        warn("Pantalla desconocida: " + name);
        return;
    }
    // Only noted here; apply_pending_load() does the work. Of several requests before that, the
    // last wins, and an unknown name leaves an earlier one standing.
    pending_name_ = name;
    redraw_ = true;
}

void Engine::apply_pending_load() {
    if (pending_name_.empty()) return;
    // The request is cleared before the builder runs, so a builder that calls load_screen() queues
    // another load instead of having it wiped.
    std::string name = std::move(pending_name_);
    pending_name_.clear();
    press_.reset();
    // The old screen goes completely; kept roots stay.
    while (!screen_root_->children_.empty()) screen_root_->children_.pop_back();
    to_destroy_.clear();
    current_name_ = name;
    keyboard_->reset();
    Node* root = screen_root_->add_child(name);
    root->rect = Rect::stretch();
    screens_[name](*root);
    activate_pending();
}

Node* Engine::create_object(const std::string& name) {
    // Placed beside the screen's own node, so it goes with the next load unless it is kept.
    Node* n = screen_root_->add_child(name);
    n->rect = Rect::stretch();
    return n;
}

void Engine::keep_across_loads(Node* node) {
    if (!node) return;
    // The whole top-level ancestor moves, not just the given node, so everything under that
    // ancestor survives too.
    Node* top = node;
    while (top->parent() && top->parent() != screen_root_.get() && top->parent() != kept_root_.get())
        top = top->parent();
    if (top->parent() == kept_root_.get()) return;
    top->set_parent(kept_root_.get());
}

Node* Engine::find(std::string_view path) const {
    if (Node* n = screen_root_->find(path)) return n;
    return kept_root_->find(path);
}

// ---- templates --------------------------------------------------------------

void Engine::register_template(const std::string& name, TemplateBuilder build) { templates_[name] = std::move(build); }
bool Engine::has_template(const std::string& name) const { return templates_.count(name) != 0; }

Node* Engine::instantiate(const std::string& name, Node* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        warn("Plantilla desconocida: " + name);
        return nullptr;
    }
    Node* n = (parent ? parent : screen_root_.get())->add_child(name);
    it->second(*n);
    // Wakes the new components before returning if the parent is live and active; their start()
    // still waits for the frame's start pass.
    activate_pending();
    return n;
}

// ---- input ------------------------------------------------------------------

void Engine::pointer_down(Vec2 px) { pointer_queue_.push_back({PendingPointer::Down, px}); redraw_ = true; }
void Engine::pointer_move(Vec2 px) { pointer_queue_.push_back({PendingPointer::Move, px}); }
void Engine::pointer_up(Vec2 px) { pointer_queue_.push_back({PendingPointer::Up, px}); redraw_ = true; }
void Engine::pointer_scroll(Vec2 px, float notches) {
    pointer_queue_.push_back({PendingPointer::Scroll, px, notches});
    redraw_ = true;
}

Node* Engine::hit_test(Vec2 px) const {
    Vec2 c = pixel_to_canvas(px);
    // Where both trees have a node under the point, the kept one wins.
    if (Node* h = hit_in(*kept_root_, c)) return h;
    return hit_in(*screen_root_, c);
}

void Engine::key(Key k) {
    key_queue_.push_back(k);
    redraw_ = true;
}

void Engine::process_input() {
    // Swapped out first, so input queued by a handler is left for the next frame. Pointer events
    // are handled before keys.
    std::vector<PendingPointer> queue;
    queue.swap(pointer_queue_);
    for (auto& p : queue) handle_pointer(p);
    keyboard_->retry(delta_time_);
    std::vector<Key> keys;
    keys.swap(key_queue_);
    for (Key k : keys) keyboard_->press(k);
}

void Engine::handle_pointer(const PendingPointer& p) {
    PointerEvent e{p.pixel, pixel_to_canvas(p.pixel), {}};
    pointer_px_ = p.pixel;
    if (p.kind != PendingPointer::Move) pointer_held_ = p.kind == PendingPointer::Down;
    switch (p.kind) {
    case PendingPointer::Scroll: {
        Node* hit = hit_test(p.pixel);
        Watch w;
        PointerHandler* h = hit ? nearest_handler(hit, PointerHandler::kScroll, nullptr, &w) : nullptr;
        e.delta = {0, p.notches};
        if (live(w, h)) h->on_scroll(e);
        return;
    }
    case PendingPointer::Down: {
        // Dropped before the hit test, so a Down that lands on nothing leaves no older press for
        // the next Move or Up.
        press_.reset();
        Node* hit = hit_test(p.pixel);
        if (!hit) return;
        auto pr = std::make_unique<Press>();
        pr->hit = hit;
        pr->hit_watch = hit->watch();
        pr->start_px = p.pixel;
        pr->last_canvas = e.canvas;
        // Each kind climbs from the hit node on its own, so a button can take the press and click
        // while an ancestor takes the drag.
        pr->press = nearest_handler(hit, PointerHandler::kPress, nullptr, &pr->press_watch);
        pr->click = nearest_handler(hit, PointerHandler::kClick, &pr->click_node, &pr->click_watch);
        pr->drag = nearest_handler(hit, PointerHandler::kDrag, nullptr, &pr->drag_watch);
        press_ = std::move(pr);
        if (live(press_->press_watch, press_->press)) press_->press->on_pointer_down(e);
        return;
    }
    case PendingPointer::Move: {
        if (!press_) return;
        Press& pr = *press_;
        e.delta = {e.canvas.x - pr.last_canvas.x, e.canvas.y - pr.last_canvas.y};
        // Updated below the threshold as well, so the first drag event carries only the latest
        // step, not the whole way from the press.
        pr.last_canvas = e.canvas;
        if (!pr.dragging) {
            float dx = p.pixel.x - pr.start_px.x, dy = p.pixel.y - pr.start_px.y;
            // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 100
            // and starts the drag.
            if (dx * dx + dy * dy < drag_threshold_px * drag_threshold_px) return;
            // Without a drag handler the gesture never becomes a drag, so a click stays possible
            // however far the pointer travels.
            if (!live(pr.drag_watch, pr.drag)) return;
            pr.dragging = true;
            // A drag taken by another control than the clicked one cancels the click.
            if (pr.drag != pr.click) pr.click = nullptr;
            pr.drag->on_begin_drag(e);
        }
        // press_ is read again instead of using pr, because on_begin_drag() may have ended the
        // press.
        if (press_ && live(press_->drag_watch, press_->drag)) press_->drag->on_drag(e);
        return;
    }
    case PendingPointer::Up: {
        if (!press_) return;
        // Taken out of press_ first, so the handlers below run with no press in progress and the
        // data outlives whatever they do to the engine.
        std::unique_ptr<Press> pr = std::move(press_);
        e.delta = {e.canvas.x - pr->last_canvas.x, e.canvas.y - pr->last_canvas.y};
        if (live(pr->press_watch, pr->press)) pr->press->on_pointer_up(e);
        if (pr->dragging && live(pr->drag_watch, pr->drag)) pr->drag->on_end_drag(e);
        // Tested after the calls above, since either may have destroyed the control to be clicked.
        if (!pr->dragging && live(pr->click_watch, pr->click)) {
            // The release must land on the clicked node or a descendant, so sliding off a control
            // before letting go cancels the click.
            Node* up_hit = hit_test(p.pixel);
            if (up_hit && is_inside(*pr->click_node, up_hit)) pr->click->on_click(e);
        }
        return;
    }
    }
}

}  // namespace platform
