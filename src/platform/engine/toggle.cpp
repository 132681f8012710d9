/*
 * Flips a state on click and mirrors it in the checkmark node's active flag. The listener runs
 * last, so it finds both already updated.
 */
#include "platform/engine/toggle.h"

#include "platform/engine/group.h"
#include "platform/engine/node.h"

namespace platform {

bool Toggle::interactable() const { return is_interactable && groups_allow_interaction(node()); }

// Brings a checkmark assigned after the state was set into line.
void Toggle::awake() { show_checkmark(); }

void Toggle::set_on(bool on) {
    if (on_ == on) return;
    set_on_without_notify(on);
    if (on_value_changed) on_value_changed(on_);
}

void Toggle::set_on_without_notify(bool on) {
    on_ = on;
    show_checkmark();
}

void Toggle::show_checkmark() {
    if (checkmark) checkmark->set_active(on_);
}

void Toggle::on_click(const PointerEvent&) {
    if (interactable()) set_on(!on_);
}

}  // namespace platform
