/*
 * Lays the active children out as a grid, writing their rects straight from the node's width, then
 * optionally makes the node as tall as its rows. If that node is the content of its parent's
 * scroll view, the new height also decides whether the view is enabled and where the content comes
 * to rest.
 */
#include "platform/engine/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"

namespace platform {

void GridLayout::arrange() {
    Node& n = node();
    float width = n.size().x;
    // The most cells whose widths and the gaps between them fit: width 1000, cells 200, spacing 20
    // gives 1020 / 220, so 4. At least 1, since the row and column are divided by it.
    int cols = columns > 0 ? columns
                           : std::max(1, int(std::floor((width + spacing.x) / (cell_size.x + spacing.x))));
    std::vector<Node*> items;
    for (auto& c : n.children())
        if (c->active_self()) items.push_back(c.get());
    int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        int row = i / cols, col = i % cols;
        // A short last row is centred by its own width.
        int in_row = std::min(cols, count - row * cols);
        float row_width = in_row * cell_size.x + (in_row - 1) * spacing.x;
        float left = center_rows ? (width - row_width) * 0.5f : 0.0f;
        Rect& r = items[i]->rect;
        r.anchor_min = r.anchor_max = {0, 1};
        r.pivot = {0.5f, 0.5f};
        r.size_delta = cell_size;
        r.anchored_position = {left + col * (cell_size.x + spacing.x) + cell_size.x * 0.5f,
                               -(padding_top + row * (cell_size.y + spacing.y) + cell_size.y * 0.5f)};
    }
    if (!fit_height) return;
    // Rounds up: 7 items in 3 columns make 3 rows, and no items make 0.
    const int rows = (count + cols - 1) / cols;
    const float height = padding_top + float(rows) * cell_size.y + float(std::max(0, rows - 1)) * spacing.y;
    const bool changed = n.rect.size_delta.y != height;
    n.rect.size_delta.y = height;
    Node* p = n.parent();
    auto* view = p ? p->get<ScrollView>() : nullptr;
    if (!view || view->content != &n) return;
    // Rows that fit are drawn and touched as if there were no view at all.
    const bool scrolls = height > p->size().y + 0.5f;
    if (view->enabled() != scrolls) view->set_enabled(scrolls);
    // Rows that shrank to fit from a scrolled list start at the top again.
    if (!changed) return;
    if (scrolls) view->clamp();
    else view->show_start();
}

}  // namespace platform
