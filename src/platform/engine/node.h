#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/rect.h"

namespace platform {

// A node of the scene tree: a name, an active flag, a rectangle and the
// components (widgets and behaviours) attached to it. A parent owns its
// children; destroy() removes a node at the end of the frame.
class Node {
public:
    explicit Node(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    Watch watch() const { return lifetime_.watch(); }

    Rect rect;

    // Active flag of this node alone, and whether it and every ancestor are active.
    bool active_self() const { return active_; }
    bool active_in_hierarchy() const;
    void set_active(bool on);

    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* add_child(std::string name);
    Node* add_child(std::unique_ptr<Node> child);
    // Moves this node under another parent, keeping its rectangle values.
    void set_parent(Node* new_parent);
    int sibling_index() const;
    void set_as_last_sibling();
    std::unique_ptr<Node> detach();

    // Child lookup by a relative path "a/b/c"; nullptr when missing.
    Node* find(std::string_view path) const;
    // Slash-joined names from the root.
    std::string path() const;

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Ends this node and its subtree at the end of the frame.
    void destroy();
    bool destroying() const { return destroying_; }

    // Size of this node's rectangle in its own units, and the map from its
    // local space (origin at the pivot, y up) to canvas units.
    Vec2 size() const;
    Affine local_to_canvas() const;
    Vec2 canvas_position() const { return local_to_canvas().apply({0, 0}); }
    // The map from this node's local space to its parent's, given the
    // parent's size and pivot, and this node's size in `size` when asked:
    // for walks that carry the parent's map down instead of asking each node.
    Affine placement(Vec2 parent_size, Vec2 parent_pivot, Vec2* size = nullptr) const;

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> c);
    void hierarchy_activated();
    void hierarchy_deactivated();

    std::string name_;
    bool active_ = true;
    bool destroying_ = false;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
    // Size of the canvas when this is a root (set by the engine).
    Vec2 root_size_{0, 0};
    bool is_root_ = false;
};

}  // namespace platform
