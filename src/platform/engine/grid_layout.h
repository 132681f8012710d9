#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

// Places the active children of its node in rows of cells from the top left,
// each frame, before drawing.
class GridLayout : public Component {
public:
    Vec2 cell_size{200, 200};
    Vec2 spacing{0, 0};
    int columns = 0;  // 0: as many as fit the width
    bool center_rows = true;
    float padding_top = 0;
    // The node takes the height of its rows (its anchors must share a y).
    // As the content of a scroll view it scrolls exactly as far as its rows
    // reach, stays in range when rows come or go, and while they fit the
    // view is switched off: no clip, no drag, drawn as without it.
    bool fit_height = false;

    void arrange();
    void update() override { arrange(); }
};

}  // namespace platform
