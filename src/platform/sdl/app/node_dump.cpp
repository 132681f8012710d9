/*
 * Prints the node tree as text, walking the screen's root and then the kept one depth first,
 * parents before their children. dump() passes the path and the active state down as it goes, and
 * rectangle() works out where the node lies in the window.
 */
#include "platform/sdl/app/node_dump.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"

namespace platform {
namespace {

// The node's rectangle on screen, in whole pixels from the top-left corner:
// the bounds of its four corners, so a scaled or turned node is covered.
void rectangle(const Engine& engine, const Node& n, std::ostream& out) {
    Vec2 s = n.size();
    Affine m = n.local_to_canvas();
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Vec2 f : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
        // Local coordinates start at the pivot: with pivot 0.5 and width 200, x runs from -100 to
        // 100.
        Vec2 p = engine.canvas_to_pixel(m.apply({(f.x - n.rect.pivot.x) * s.x, (f.y - n.rect.pivot.y) * s.y}));
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    Vec2 o = engine.screen_origin();
    x0 += o.x;
    x1 += o.x;
    y0 += o.y;
    y1 += o.y;
    // The size is the difference of the rounded edges: 10.4 to 20.6 prints as 10 and a width of
    // 11.
    long left = std::lround(x0), top = std::lround(y0);
    out << " @" << left << ',' << top << ' ' << std::lround(x1) - left << 'x' << std::lround(y1) - top;
}

void dump(const Engine& engine, const Node& n, const std::string& path, bool parent_active, std::ostream& out) {
    // A node active in itself still prints as inactive below an inactive parent.
    bool active = parent_active && n.active_self();
    out << path << (active ? " active" : " inactive");
    rectangle(engine, n, out);
    if (const Text* t = n.get<Text>()) out << ' ' << quote(t->content);
    out << '\n';
    for (const auto& c : n.children()) dump(engine, *c, path + "/" + c->name(), active, out);
}

}  // namespace

std::string quote(std::string_view s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        if (c == '\n')
            q += "\\n";
        else
            q += c;
    }
    return q + "\"";
}

void dump_nodes(Engine& engine, std::ostream& out) {
    for (Node* root : {&engine.screen_root(), &engine.kept_root()}) {
        bool active = root->active_in_hierarchy();
        for (const auto& c : root->children()) dump(engine, *c, c->name(), active, out);
    }
    out.flush();
}

}  // namespace platform
