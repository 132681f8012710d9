/*
 * Writes the engine's nodes as text, one line each and parents first, for the screen root and then
 * the kept root. dump hands down the path and whether all nodes above are active.
 */
#include "platform/desktop/app/node_dump.h"

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"

namespace platform {
namespace {

void dump(const Node& n, const std::string& path, bool parent_active, std::ostream& out) {
    bool active = parent_active && n.active_self();
    out << path << (active ? " active" : " inactive");
    if (const Text* t = n.get<Text>()) out << ' ' << quote(t->content);
    out << '\n';
    for (const auto& c : n.children()) dump(*c, path + "/" + c->name(), active, out);
}

}  // namespace

// A line break becomes a backslash and an n, so a text never splits its node's line.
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
        // The roots get no line of their own, but an inactive root makes everything below it
        // inactive.
        bool active = root->active_in_hierarchy();
        for (const auto& c : root->children()) dump(*c, c->name(), active, out);
    }
    out.flush();
}

}  // namespace platform
