#pragma once

#include "platform/engine/keys.h"
#include "platform/engine/math.h"

namespace platform {

struct PointerEvent {
    Vec2 pixel;    // position on the screen in pixels, y down
    Vec2 canvas;   // the same point in canvas units, origin bottom-left, y up
    Vec2 delta;    // movement since the last event, canvas units; for a
                   // wheel, the notches turned (y > 0: away from the user)
};

// Mixed into components that take pointer input. A press goes to the nearest
// handler (from the node under the pointer upwards) that takes presses; a
// click to the nearest that takes clicks, when the release is still inside
// it and no drag started elsewhere; a drag to the nearest that takes drags.
// Handlers check their own interactable state: a disabled control swallows
// the event without acting, so it never falls through to what lies below.
class PointerHandler {
public:
    enum Kind : unsigned { kPress = 1, kClick = 2, kDrag = 4, kScroll = 8 };

    virtual ~PointerHandler() = default;
    virtual unsigned pointer_kinds() const = 0;
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}
    virtual void on_click(const PointerEvent&) {}
    virtual void on_begin_drag(const PointerEvent&) {}
    virtual void on_drag(const PointerEvent&) {}
    virtual void on_end_drag(const PointerEvent&) {}
    // A mouse wheel turned over the node (the nearest handler taking it).
    virtual void on_scroll(const PointerEvent&) {}
    // Whether the control would act on input now (scripts check this).
    virtual bool interactable() const { return true; }
    // Whether this key clicks the control (see Keyboard).
    virtual bool has_shortcut(Key) const { return false; }
    // A key for a control that is no button (a pager's arrows), offered
    // while a tap could reach it; true when it took the key.
    virtual bool on_key(Key) { return false; }
};

}  // namespace platform
