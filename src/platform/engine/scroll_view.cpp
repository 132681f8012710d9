/*
 * Slides a content node behind a fixed viewport by changing its anchored position. Positions are
 * worked out from both rectangles on each call, so no cached value can go stale after a layout
 * change. Drags and wheel turns share move_content, which shifts the content and then lets clamp
 * pull it back through set_normalized_position.
 */
#include "platform/engine/scroll_view.h"

#include <algorithm>

#include "platform/engine/node.h"

namespace platform {
namespace {

// The content's lower-left corner and size in the viewport's local space.
struct Box {
    Vec2 min, size;
};

// The content's own scale and rotation do not enter into this box.
Box content_box(const Node& view, const Node& content) {
    ResolvedRect r = resolve(content.rect, view.size(), view.rect.pivot);
    return {{r.pivot_offset.x - r.size.x * content.rect.pivot.x, r.pivot_offset.y - r.size.y * content.rect.pivot.y},
            r.size};
}

Vec2 view_min(const Node& view) { return {-view.size().x * view.rect.pivot.x, -view.size().y * view.rect.pivot.y}; }

}  // namespace

Vec2 ScrollView::scrollable() const {
    if (!content) return {};
    Box b = content_box(node(), *content);
    Vec2 vs = node().size();
    return {b.size.x - vs.x, b.size.y - vs.y};
}

// With a view 400 high and content 1000 high the room is 600: aligned bottoms give 0, content
// starting 600 lower gives 1. An axis without room reports 0.
Vec2 ScrollView::normalized_position() const {
    if (!content) return {};
    Box b = content_box(node(), *content);
    Vec2 vm = view_min(node());
    Vec2 room = scrollable();
    return {room.x > 0 ? (vm.x - b.min.x) / room.x : 0.0f, room.y > 0 ? (vm.y - b.min.y) / room.y : 0.0f};
}

void ScrollView::set_normalized_position(Vec2 p) {
    if (!content) return;
    Vec2 before = normalized_position();
    Box b = content_box(node(), *content);
    Vec2 vm = view_min(node());
    Vec2 room = scrollable();
    // Adding the difference works whatever the content's anchors and pivot are. p is not limited
    // to 0..1 here; clamp does that before calling.
    if (room.x > 0) content->rect.anchored_position.x += (vm.x - p.x * room.x) - b.min.x;
    if (room.y > 0) content->rect.anchored_position.y += (vm.y - p.y * room.y) - b.min.y;
    Vec2 after = normalized_position();
    if (on_value_changed && !(after == before)) on_value_changed(after);
}

void ScrollView::clamp() {
    Vec2 p = normalized_position();
    set_normalized_position({std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)});
}

// Aligns edges directly, so content smaller than the view is placed too; on_value_changed is not
// called.
void ScrollView::show_start() {
    if (!content) return;
    Box b = content_box(node(), *content);
    Vec2 vm = view_min(node());
    if (horizontal) content->rect.anchored_position.x += vm.x - b.min.x;
    if (vertical) content->rect.anchored_position.y += vm.y + node().size().y - (b.min.y + b.size.y);
}

void ScrollView::on_begin_drag(const PointerEvent& e) {
    dragging_ = true;
    if (on_begin_drag_listener) on_begin_drag_listener(e);
}

void ScrollView::move_content(Vec2 by) {
    if (!content) return;
    Vec2 before = normalized_position();
    if (horizontal) content->rect.anchored_position.x += by.x;
    if (vertical) content->rect.anchored_position.y += by.y;
    clamp();
    Vec2 after = normalized_position();
    if (on_value_changed && !(after == before)) on_value_changed(after);
}

void ScrollView::on_drag(const PointerEvent& e) {
    move_content(e.delta);
    if (on_drag_listener) on_drag_listener(e);
}

// Turning the wheel away from the user shows what lies above: the content
// moves down.
void ScrollView::on_scroll(const PointerEvent& e) {
    // Vertical wins when both axes are enabled.
    if (vertical) move_content({0, -e.delta.y * wheel_step});
    else if (horizontal) move_content({-e.delta.y * wheel_step, 0});
}

void ScrollView::on_end_drag(const PointerEvent& e) {
    // Cleared first, so the listener already sees dragging() as false.
    dragging_ = false;
    if (on_end_drag_listener) on_end_drag_listener(e);
}

}  // namespace platform
