#pragma once

#include "platform/engine/component.h"

namespace platform {

// Opacity and input switch for a whole subtree. Alpha multiplies down the
// tree; a non-interactable group makes its controls refuse input; a group
// that does not block input lets presses through to what lies under it.
class Group : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks_input = true;
};

// True when no group above the node (itself included) is non-interactable.
bool groups_allow_interaction(const class Node& n);
// Product of the alphas of the groups above the node (itself included).
float group_alpha(const class Node& n);

}  // namespace platform
