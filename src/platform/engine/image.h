#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/sprite.h"

namespace platform {

// A picture or a plain rectangle, tinted by `color` (alpha fades it).
// `fill_amount` below 1 shows only the left part (a horizontal fill bar).
class Image : public Component {
public:
    Image() = default;
    explicit Image(Sprite s, Color c = {}) : sprite(std::move(s)), color(c) {}
    // A plain rectangle, rounded by `radius` layout units.
    explicit Image(Color c, float radius = 0) : color(c), corner_radius(radius) {}

    Sprite sprite;
    Color color{};
    float fill_amount = 1.0f;
    bool preserve_aspect = false;
    // Rounded corners for plain rectangles, in layout units.
    float corner_radius = 0;
    // Takes pointer presses (and so blocks what lies under it).
    bool raycast_target = true;
};

}  // namespace platform
