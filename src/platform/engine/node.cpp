/*
 * Keeps a tree in which each node owns its children and components, and tells the components when
 * they wake, turn on, turn off and go. The flags awoken_ and enable_sent_ pair these calls:
 * awake() comes at most once, and on_disable() only after an on_enable(). Whether a node is active
 * in the tree is not stored but found by walking up the parents, so changes compare the state
 * before and after. New components and destroyed nodes are handed to the engine, which deals with
 * them later. Sizes and transforms are worked out from the root down on each call.
 */
#include "platform/engine/node.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/services.h"

namespace platform {

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive node only the flag changes; hierarchy_activated() sends on_enable() when the
    // node turns active.
    if (!node_ || !awoken_ || !node_->active_in_hierarchy()) return;
    if (on && !enable_sent_) {
        // Set before the call, so a handler that switches the component off again finds the flag
        // right and gets its on_disable().
        enable_sent_ = true;
        on_enable();
    } else if (!on && enable_sent_) {
        enable_sent_ = false;
        on_disable();
    }
}

bool Component::active_and_enabled() const { return enabled_ && node_ && node_->active_in_hierarchy(); }

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children go first, then this node's components, each told once.
    children_.clear();
    for (auto& c : components_) {
        if (c->enable_sent_) {
            c->enable_sent_ = false;
            c->on_disable();
        }
        if (c->awoken_) c->on_destroy();
    }
    // Freed only after all were told, so on_destroy() can still reach the other components of this
    // node.
    components_.clear();
}

bool Node::active_in_hierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

// Trees that hang under neither engine root, such as one still being built, get no activation
// calls from set_active() or set_parent().
static bool in_live_tree(const Node* n) {
    while (n->parent()) n = n->parent();
    Engine* e = services().engine;
    return e && (n == &e->screen_root() || n == &e->kept_root());
}

void Node::set_active(bool on) {
    if (active_ == on) return;
    // Must be read before the flag changes. Under an inactive parent both values are false, and no
    // component is told.
    bool was = active_in_hierarchy();
    active_ = on;
    bool now = active_in_hierarchy();
    if (!in_live_tree(this)) return;
    if (!was && now) hierarchy_activated();
    if (was && !now) hierarchy_deactivated();
    if (Engine* e = services().engine) e->request_redraw();
}

void Node::hierarchy_activated() {
    // Components may add or remove siblings while being told; go by index.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
        // Asks again whether the node is active, because awake() may have switched it off.
        if (c->enabled_ && !c->enable_sent_ && active_in_hierarchy()) {
            c->enable_sent_ = true;
            c->on_enable();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_) children_[i]->hierarchy_activated();
}

void Node::hierarchy_deactivated() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enable_sent_) {
            c->enable_sent_ = false;
            c->on_disable();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_) children_[i]->hierarchy_deactivated();
}

Node* Node::add_child(std::string name) { return add_child(std::make_unique<Node>(std::move(name))); }

// Only links the child and tells no component. The returned pointer stays good when the list
// grows, since only the owning pointers move.
Node* Node::add_child(std::unique_ptr<Node> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::unique_ptr<Node> Node::detach() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    // Ownership leaves the list before the erase, which would otherwise delete this node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::set_parent(Node* new_parent) {
    if (!new_parent || new_parent == parent_) return;
    // A move between two active places in the live tree sends nothing; only a real change of state
    // does.
    bool was = active_in_hierarchy() && in_live_tree(this);
    auto self = detach();
    new_parent->add_child(std::move(self));
    bool now = active_in_hierarchy() && in_live_tree(this);
    if (!was && now) hierarchy_activated();
    if (was && !now) hierarchy_deactivated();
}

int Node::sibling_index() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return int(i);
    return 0;
}

void Node::set_as_last_sibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    auto it = std::find_if(s.begin(), s.end(), [this](auto& c) { return c.get() == this; });
    // Keeps the order of the others: moving b in a, b, c, d gives a, c, d, b.
    std::rotate(it, it + 1, s.end());
}

Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        // The first match wins, with no return to a later sibling of the same name. Dying nodes
        // are passed over, so a replacement with the same name is found. An empty path gives the
        // node itself.
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

std::string Node::path() const {
    if (!parent_) return name_;
    std::string p = parent_->path();
    // A root without a name adds no leading slash: its grandchild is "MainMenu/BtnAudio".
    return p.empty() ? name_ : p + "/" + name_;
}

void Node::attach(std::unique_ptr<Component> c) {
    c->node_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (Engine* e = services().engine) e->component_added(raw);
}

void Node::destroy() {
    // A repeated call does nothing, so a node is scheduled at most once.
    if (destroying_) return;
    destroying_ = true;
    if (Engine* e = services().engine) e->schedule_destroy(this);
}

Vec2 Node::size() const {
    if (!parent_) return root_size_;
    return resolve(rect, parent_->size(), parent_->rect.pivot).size;
}

Affine Node::placement(Vec2 parent_size, Vec2 parent_pivot, Vec2* size) const {
    ResolvedRect r = resolve(rect, parent_size, parent_pivot);
    if (size) *size = r.size;
    // The rightmost map applies first: scale, then rotation, then offset. With scale 2, 90 degrees
    // and offset (10, 0), the point (1, 0) goes to (2, 0), (0, 2) and (10, 2).
    return Affine::translate(r.pivot_offset.x, r.pivot_offset.y) * Affine::rotate_degrees(rect.rotation.z) *
           Affine::scale(rect.local_scale.x, rect.local_scale.y);
}

Affine Node::local_to_canvas() const {
    if (!parent_) {
        // A root covers the canvas; its local origin is at its pivot.
        return Affine::translate(root_size_.x * rect.pivot.x, root_size_.y * rect.pivot.y);
    }
    return parent_->local_to_canvas() * placement(parent_->size(), parent_->rect.pivot);
}

}  // namespace platform
