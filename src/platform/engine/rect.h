#pragma once

#include "platform/engine/math.h"

namespace platform {

// A node's rectangle, in layout units of its parent. Anchors are fractions of
// the parent's rectangle; `size_delta` is the size relative to the anchors
// (the plain size when both anchors coincide); `anchored_position` is the
// pivot's offset from the anchor point. Scale and rotation (degrees, z only
// is drawn) turn about the pivot.
struct Rect {
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{};
    Vec2 size_delta{100, 100};
    Vec3 local_scale{1, 1, 1};
    Vec3 rotation{};

    // Fill the parent completely.
    static Rect stretch() {
        Rect r;
        r.anchor_min = {0, 0};
        r.anchor_max = {1, 1};
        r.size_delta = {0, 0};
        return r;
    }
    // Fixed size at a position relative to the parent's centre.
    static Rect centered(float x, float y, float w, float h) {
        Rect r;
        r.anchored_position = {x, y};
        r.size_delta = {w, h};
        return r;
    }
    // Fixed size anchored at a point of the parent, e.g. {0.5, 1} for the top edge.
    static Rect at(Vec2 anchor, Vec2 pivot, float x, float y, float w, float h) {
        Rect r;
        r.anchor_min = r.anchor_max = anchor;
        r.pivot = pivot;
        r.anchored_position = {x, y};
        r.size_delta = {w, h};
        return r;
    }
};

// The rectangle resolved against a parent of the given size: its size and the
// offset of its pivot from the parent's pivot, both in the parent's units
// (y grows upwards, as in the layout).
struct ResolvedRect {
    Vec2 size;
    Vec2 pivot_offset;  // from the parent's pivot to this pivot
};

inline ResolvedRect resolve(const Rect& r, Vec2 parent_size, Vec2 parent_pivot) {
    Vec2 amin{parent_size.x * r.anchor_min.x, parent_size.y * r.anchor_min.y};
    Vec2 amax{parent_size.x * r.anchor_max.x, parent_size.y * r.anchor_max.y};
    Vec2 size{amax.x - amin.x + r.size_delta.x, amax.y - amin.y + r.size_delta.y};
    // The anchor reference point is the anchors' box interpolated by the pivot.
    Vec2 ref{amin.x + (amax.x - amin.x) * r.pivot.x, amin.y + (amax.y - amin.y) * r.pivot.y};
    Vec2 origin{parent_size.x * parent_pivot.x, parent_size.y * parent_pivot.y};
    return {size, {ref.x + r.anchored_position.x - origin.x, ref.y + r.anchored_position.y - origin.y}};
}

}  // namespace platform
