#include "platform/engine/slider.h"

#include <algorithm>

#include "platform/engine/group.h"
#include "platform/engine/node.h"

namespace platform {

bool Slider::interactable() const { return is_interactable && groups_allow_interaction(node()); }

void Slider::set_value(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value_) return;
    set_value_without_notify(v);
    if (on_value_changed) on_value_changed(value_);
}

void Slider::set_value_without_notify(float v) {
    value_ = std::clamp(v, 0.0f, 1.0f);
    place();
}

void Slider::place() {
    if (fill) {
        fill->rect.anchor_min.x = 0;
        fill->rect.anchor_max.x = value_;
    }
    if (handle) handle->rect.anchor_min.x = handle->rect.anchor_max.x = value_;
}

void Slider::set_from_pointer(const PointerEvent& e) {
    if (!interactable()) return;
    Vec2 local = node().local_to_canvas().inverse().apply(e.canvas);
    Vec2 s = node().size();
    if (s.x <= 0) return;
    float x0 = -s.x * node().rect.pivot.x;
    set_value((local.x - x0) / s.x);
}

void Slider::on_pointer_down(const PointerEvent& e) {
    if (on_pointer_down_listener && interactable()) on_pointer_down_listener(e);
    set_from_pointer(e);
}

// The release comes before the end of the drag: the value takes the last
// position here, so the listener sees it, and the end of the drag does not
// move it again after the listener may have.
void Slider::on_pointer_up(const PointerEvent& e) {
    if (dragging_) set_from_pointer(e);
    dragging_ = false;
    if (on_pointer_up_listener && interactable()) on_pointer_up_listener(e);
}

void Slider::on_begin_drag(const PointerEvent& e) {
    dragging_ = true;
    set_from_pointer(e);
}
void Slider::on_drag(const PointerEvent& e) { set_from_pointer(e); }
void Slider::on_end_drag(const PointerEvent& e) {
    if (dragging_) set_from_pointer(e);
    dragging_ = false;
}

}  // namespace platform
