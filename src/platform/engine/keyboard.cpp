/*
 * Turns keys into clicks on controls and keeps a focus ring around one of them. Controls are
 * gathered afresh from the screen and kept trees whenever they are needed, so what a key can do
 * follows the scene as it is at that moment. A pressed key is delivered at once or queued, and
 * retry() works the queue off from its front. The focused node and the ring are held as raw
 * pointers beside watches, and the watch has to be asked before the pointer is used.
 */
#include "platform/engine/keyboard.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/pointer.h"
#include "platform/engine/scroll_view.h"

namespace platform {
namespace {

// Local coordinates start at the pivot, so the centre lies (0.5 - pivot) * size away from it: a
// pivot of 0 on a 200 wide node gives x = 100.
Vec2 centre_canvas(const Node& n) {
    Vec2 s = n.size();
    return n.local_to_canvas().apply({(0.5f - n.rect.pivot.x) * s.x, (0.5f - n.rect.pivot.y) * s.y});
}

bool is_inside(const Node& ancestor, const Node* n) {
    for (; n; n = n->parent())
        if (n == &ancestor) return true;
    return false;
}

// Parents come before their children, so a later entry is drawn over an earlier one. An inactive
// or dying node leaves out its whole subtree.
void collect(Node& n, std::vector<Node*>& out) {
    if (!n.active_self() || n.destroying()) return;
    out.push_back(&n);
    for (auto& k : n.children()) collect(*k, out);
}

// The vertical list that holds n in its content, if any: the focus may
// scroll n into its view.
ScrollView* list_around(const Node& n) {
    // The nearest enabled view with content decides. If it also scrolls sideways, or n is not
    // inside its content, the answer is none, even when a list further out holds n.
    for (Node* p = n.parent(); p; p = p->parent()) {
        auto* view = p->get<ScrollView>();
        if (!view || !view->enabled() || !view->content) continue;
        if (view->vertical && !view->horizontal && is_inside(*view->content, &n)) return view;
        return nullptr;
    }
    return nullptr;
}

// The lowest and highest canvas y of a node's rectangle.
std::pair<float, float> span_y(const Node& n) {
    Vec2 s = n.size();
    Affine m = n.local_to_canvas();
    // All four corners are mapped, as a rotation or a negative scale can make any of them the
    // lowest or highest.
    float lo = INFINITY, hi = -INFINITY;
    for (float f : {0.0f, 1.0f})
        for (float g : {0.0f, 1.0f}) {
            float y = m.apply({(g - n.rect.pivot.x) * s.x, (f - n.rect.pivot.y) * s.y}).y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    return {lo, hi};
}

}  // namespace

// A control scrolled out of its list's view is still in reach while the
// list itself is: focusing it scrolls it in.
bool Keyboard::scrolls_to(Node& n) const {
    ScrollView* view = list_around(n);
    if (!view || !reaches(view->node())) return false;
    auto [lo, hi] = span_y(view->node());
    float y = centre_canvas(n).y;
    return y < lo || y > hi;
}

void Keyboard::scroll_into_view(Node& n) {
    ScrollView* view = list_around(n);
    if (!view) return;
    auto [view_lo, view_hi] = span_y(view->node());
    auto [lo, hi] = span_y(n);
    // Room for the ring around it, too.
    const float pad = kGap + kStroke;
    // With a view from 0 to 1000 and a pad of 14, a control from -50 to 50 moves up by 64, which
    // puts its padded lower edge at 0. The upper edge is tested first, so it wins for a control
    // taller than the view.
    float by = 0;
    if (hi + pad > view_hi) by = view_hi - hi - pad;
    else if (lo - pad < view_lo) by = view_lo - lo + pad;
    if (by == 0) return;
    view->content->rect.anchored_position.y += by;
    view->clamp();
    engine_.request_redraw();
}

bool Keyboard::reaches(Node& n) const {
    Vec2 px = engine_.canvas_to_pixel(centre_canvas(n));
    if (px.x < 0 || px.y < 0 || px.x >= float(engine_.screen_width()) || px.y >= float(engine_.screen_height()))
        return false;
    // The hit may land on a child, such as a label on a button, and still counts as reaching n.
    return is_inside(n, engine_.hit_test(px));
}

std::vector<Keyboard::Control> Keyboard::reachable() const {
    std::vector<Node*> nodes;
    collect(engine_.screen_root(), nodes);
    collect(engine_.kept_root(), nodes);
    std::vector<Control> out;
    for (Node* n : nodes) {
        if (n == ring_) continue;
        for (auto& c : n->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (!h || !(h->pointer_kinds() & PointerHandler::kClick) || !c->enabled() || !h->interactable()) continue;
            if (reaches(*n) || scrolls_to(*n)) out.push_back({n, h, c.get()});
            // One entry per node, for its first handler that qualifies; move_focus() steps over
            // nodes and would stick on a repeated one.
            break;
        }
    }
    return out;
}

void Keyboard::click(const Control& c) {
    Vec2 canvas = centre_canvas(*c.node);
    PointerEvent e{engine_.canvas_to_pixel(canvas), canvas, {}};
    c.handler->on_click(e);
}

void Keyboard::press(Key key) {
    switch (key) {
    case Key::FocusNext: move_focus(1); return;
    case Key::FocusPrevious: move_focus(-1); return;
    // The focus may be alive but covered or disabled by now, so it is looked up among the
    // reachable controls again; if it is not there the key is dropped, not queued.
    case Key::Activate: {
        if (!focused()) return;
        for (const Control& c : reachable())
            if (c.node == focus_) {
                click(c);
                return;
            }
        return;
    }
    default: break;
    }
    // Behind a key still waiting, in the order pressed.
    if (!waiting_.empty()) {
        waiting_.push_back({key, kHoldSeconds});
        return;
    }
    // A key that nobody lists as a shortcut is dropped here, so it cannot hold up later ones.
    if (!deliver(key) && awaited(key)) waiting_.push_back({key, kHoldSeconds});
}

// The front key blocks those behind it while it still has time and a control that lists it. Once
// it is delivered or given up, the next one is tried in the same call. At 0.25 s a frame, a key
// held for 1 s is dropped at its fourth failed try.
void Keyboard::retry(float dt) {
    while (!waiting_.empty()) {
        Waiting& w = waiting_.front();
        if (!deliver(w.key)) {
            w.left -= dt;
            if (w.left > 0 && awaited(w.key)) return;
        }
        waiting_.erase(waiting_.begin());
    }
}

// Shortcuts of reachable controls go first, over the whole tree. Then on_key() is offered to
// handlers from the topmost down, clickable or not, until one returns true.
bool Keyboard::deliver(Key key) {
    // The topmost control that takes this key: the last drawn.
    std::vector<Control> controls = reachable();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if (it->handler->has_shortcut(key)) {
            click(*it);
            return true;
        }
    std::vector<Node*> nodes;
    collect(engine_.screen_root(), nodes);
    collect(engine_.kept_root(), nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        for (auto& c : (*it)->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->enabled() && h->interactable() && reaches(**it) && h->on_key(key)) return true;
        }
    return false;
}

// Unlike reachable(), this leaves out interactable() and reaches(): a control that fails those now
// is just what a key waits for.
bool Keyboard::awaited(Key key) const {
    std::vector<Node*> nodes;
    collect(engine_.screen_root(), nodes);
    collect(engine_.kept_root(), nodes);
    for (Node* n : nodes)
        for (auto& c : n->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && (h->pointer_kinds() & PointerHandler::kClick) && c->enabled() && h->has_shortcut(key)) return true;
        }
    return false;
}

void Keyboard::move_focus(int step) {
    std::vector<Control> controls = reachable();
    if (controls.empty()) return;
    Node* current = focused();
    auto at = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.node == current; });
    long n = long(controls.size());
    // Adding n before the remainder keeps it from going negative: of 3 controls, stepping back
    // from index 0 gives (0 - 1 + 3) % 3 = 2. Without a current control, forward starts at the
    // first and backward at the last.
    long i = at == controls.end() ? (step > 0 ? 0 : n - 1) : ((at - controls.begin()) + step + n) % n;
    focus_ = controls[std::size_t(i)].node;
    focus_watch_ = focus_->watch();
    // Scrolling comes before placing the ring, which is measured from where the control ends up.
    scroll_into_view(*focus_);
    if (!ring_watch_.alive()) make_ring();
    place_ring();
    engine_.request_redraw();
}

Node* Keyboard::focused() const { return focus_watch_.alive() ? focus_ : nullptr; }

// The ring is hidden, not destroyed, so the next focus move can use it again.
void Keyboard::reset() {
    focus_ = nullptr;
    focus_watch_ = {};
    if (ring_watch_.alive()) ring_->set_active(false);
}

void Keyboard::make_ring() {
    ring_ = engine_.kept_root().add_child("FocusRing");
    ring_watch_ = ring_->watch();
    Rect r;
    // With anchors and pivot at the lower left, place_ring() can write the corner and the size
    // directly.
    r.anchor_min = r.anchor_max = r.pivot = {0, 0};
    ring_->rect = r;
    const Color white{1, 1, 1, 0.9f};
    struct Side {
        const char* name;
        Vec2 min, max, pivot, size;
    } sides[] = {
        {"Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, kStroke}},
        {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, kStroke}},
        {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {kStroke, 0}},
        {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {kStroke, 0}},
    };
    // The anchors stretch a bar along its edge, so a size of 0 there means the ring's full length,
    // and resizing the ring resizes its bars.
    for (const Side& s : sides) {
        Node* bar = ring_->add_child(s.name);
        bar->rect.anchor_min = s.min;
        bar->rect.anchor_max = s.max;
        bar->rect.pivot = s.pivot;
        bar->rect.size_delta = s.size;
        // The bars take no presses, so hit tests, and with them reaches(), see through the ring.
        bar->add<Image>(white, kStroke / 2).raycast_target = false;
    }
    engine_.activate_pending();
}

// Runs again as the control moves, so the ring follows it. An unreachable control hides the ring
// but keeps the focus, and the ring returns once the control can be reached.
void Keyboard::place_ring() {
    if (!ring_watch_.alive()) return;
    Node* n = focused();
    if (!n || !n->active_in_hierarchy() || !reaches(*n)) {
        if (ring_->active_self()) ring_->set_active(false);
        return;
    }
    Vec2 s = n->size();
    Affine m = n->local_to_canvas();
    // The ring stays upright: it surrounds the box that holds the control's four mapped corners,
    // even if the control is rotated.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Vec2 f : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
        Vec2 p = m.apply({(f.x - n->rect.pivot.x) * s.x, (f.y - n->rect.pivot.y) * s.y});
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const float pad = kGap + kStroke;
    // A 200 by 100 control with its corner at (300, 400) and a pad of 14 gets a ring at (286,
    // 386), 228 by 128.
    Vec2 pos{x0 - pad, y0 - pad}, size{x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
    // A redraw is requested for an actual change alone, so a resting ring does not cause drawing.
    if (!(ring_->rect.anchored_position == pos) || !(ring_->rect.size_delta == size)) {
        ring_->rect.anchored_position = pos;
        ring_->rect.size_delta = size;
        engine_.request_redraw();
    }
    if (!ring_->active_self()) ring_->set_active(true);
}

}  // namespace platform
