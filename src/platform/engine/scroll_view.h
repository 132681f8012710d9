#pragma once

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/pointer.h"

namespace platform {

class Node;

// A clipped viewport (this node) over a larger `content` child that drags
// vertically or horizontally. The normalised position is 0..1 on each axis:
// x 0 = left edge shown, y 1 = top edge shown.
class ScrollView : public Component, public PointerHandler {
public:
    Node* content = nullptr;
    bool horizontal = false;
    bool vertical = true;
    // Layout units the content moves per notch of a mouse wheel; 0 leaves
    // the wheel to whatever lies under the view. Every view takes it at a
    // tenth of the screen's height unless its layout says otherwise.
    static constexpr float kNaturalWheelStep = 192;
    float wheel_step = kNaturalWheelStep;

    Vec2 normalized_position() const;
    void set_normalized_position(Vec2 p);
    std::function<void(Vec2)> on_value_changed;
    // Extra listeners for app code that follows the drag (pagers, pickers).
    std::function<void(const PointerEvent&)> on_begin_drag_listener;
    std::function<void(const PointerEvent&)> on_drag_listener;
    std::function<void(const PointerEvent&)> on_end_drag_listener;

    bool dragging() const { return dragging_; }
    // Keeps the content inside the viewport after the layout changed.
    void clamp();
    // Puts the content's top (left) edge at the view's, as it opens.
    void show_start();

    void on_begin_drag(const PointerEvent&) override;
    void on_drag(const PointerEvent&) override;
    void on_end_drag(const PointerEvent&) override;
    void on_scroll(const PointerEvent&) override;
    unsigned pointer_kinds() const override { return kDrag | (wheel_step > 0 ? kScroll : 0u); }

private:
    Vec2 scrollable() const;
    void move_content(Vec2 by);
    bool dragging_ = false;
};

}  // namespace platform
