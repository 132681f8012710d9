/*
 * Both a pointer click and a direct click() must pass interactable(), which joins the button's own
 * flag with the groups' say, before the handlers run.
 */
#include "platform/engine/button.h"

#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/node.h"
#include "platform/services.h"

namespace platform {

bool Button::interactable() const { return is_interactable && groups_allow_interaction(node()); }

bool Button::has_shortcut(Key k) const {
    for (Key s : shortcuts)
        if (s == k) return true;
    return false;
}

void Button::click() {
    if (!interactable()) return;
    // A handler may destroy this button's screen; copy before calling.
    auto handlers = on_click_handlers;
    for (auto& h : handlers)
        if (h) h();
}

void Button::on_pointer_down(const PointerEvent&) {
    if (!interactable()) return;
    pressed = true;
}

// Clears without asking interactable(), so a button disabled while held does not stay pressed.
void Button::on_pointer_up(const PointerEvent&) { pressed = false; }

void Button::on_click(const PointerEvent&) { click(); }

}  // namespace platform
