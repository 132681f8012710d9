#pragma once

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/pointer.h"

namespace platform {

class Node;

// A horizontal value from 0 to 1, dragged along the node's width. `fill`
// (stretched to the value) and `handle` (placed at the value) are optional
// child nodes that the slider moves.
class Slider : public Component, public PointerHandler {
public:
    float value() const { return value_; }
    void set_value(float v);                 // clamps, notifies on change
    void set_value_without_notify(float v);

    bool is_interactable = true;
    Node* fill = nullptr;
    Node* handle = nullptr;
    std::function<void(float)> on_value_changed;
    // For app code that acts on the gesture: the press is told before it
    // moves the value, the release after the value took its last position.
    std::function<void(const PointerEvent&)> on_pointer_down_listener;
    std::function<void(const PointerEvent&)> on_pointer_up_listener;

    void awake() override { place(); }
    bool interactable() const override;
    unsigned pointer_kinds() const override { return kPress | kDrag; }
    void on_pointer_down(const PointerEvent&) override;
    void on_pointer_up(const PointerEvent&) override;
    void on_begin_drag(const PointerEvent&) override;
    void on_drag(const PointerEvent&) override;
    void on_end_drag(const PointerEvent&) override;

private:
    void set_from_pointer(const PointerEvent& e);
    void place();
    float value_ = 0;
    bool dragging_ = false;
};

}  // namespace platform
