/*
 * Both answers come from a fresh walk up the parents, where a disabled group counts for nothing
 * and a node without groups gets true and 1.
 */
#include "platform/engine/group.h"

#include "platform/engine/node.h"

namespace platform {

bool groups_allow_interaction(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (auto* g = p->get<Group>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

float group_alpha(const Node& n) {
    float a = 1;
    for (const Node* p = &n; p; p = p->parent())
        if (auto* g = p->get<Group>(); g && g->enabled()) a *= g->alpha;
    return a;
}

}  // namespace platform
