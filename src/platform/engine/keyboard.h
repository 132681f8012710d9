#pragma once

#include <vector>

#include "platform/engine/keys.h"
#include "platform/engine/watch.h"

namespace platform {

class Component;
class Engine;
class Node;
class PointerHandler;

// Keys for a screen made for fingers. A key that a control lists among its
// shortcuts (Button::shortcuts) clicks the topmost such control that a tap
// could reach now; Tab and Shift+Tab move a focus ring over the controls a
// tap could reach, in tree order, and Return clicks the one it surrounds.
// "Reach" is what a press at the control's centre would hit, so a control
// under a pop-up, behind a disabled group or slid off screen takes no key;
// one scrolled out of a vertical list's view is reached by scrolling the
// list, which the ring does as it moves there.
class Keyboard {
public:
    explicit Keyboard(Engine& engine) : engine_(engine) {}

    // Handles one key; called by the engine while it routes input. A key
    // that a control in the tree lists but cannot take yet (it is sliding
    // in, or its panel is still disabled) waits for it up to kHoldSeconds.
    void press(Key key);
    // Offers the waiting keys again, in order; once a frame, before new ones.
    void retry(float dt);
    static constexpr float kHoldSeconds = 1.0f;
    // A key waits: the loop must not sleep.
    bool waiting() const { return !waiting_.empty(); }
    // Places the ring over the focused control (after the frame's updates),
    // or hides it when the control went or cannot be reached.
    void place_ring();
    // Forgets the focus (a new screen).
    void reset();

    // The control with the focus, when it can still be reached.
    Node* focused() const;
    // The node that draws the ring, once a key has shown it; in the kept
    // roots, over every screen.
    Node* ring() const { return ring_; }

    // Width of the ring's stroke and its distance from the control, in
    // layout units.
    static constexpr float kStroke = 6;
    static constexpr float kGap = 8;

private:
    struct Control {
        Node* node;
        PointerHandler* handler;
        Component* component;
    };
    // Clickable controls a tap could reach now, in tree order.
    std::vector<Control> reachable() const;
    bool reaches(Node& n) const;
    bool scrolls_to(Node& n) const;
    void scroll_into_view(Node& n);
    // Gives the key to the topmost control that takes it now.
    bool deliver(Key key);
    // Some active control lists the key among its shortcuts.
    bool awaited(Key key) const;
    struct Waiting {
        Key key;
        float left;
    };
    std::vector<Waiting> waiting_;
    void click(const Control& c);
    void move_focus(int step);
    void make_ring();

    Engine& engine_;
    Node* focus_ = nullptr;
    Watch focus_watch_;
    Node* ring_ = nullptr;
    Watch ring_watch_;
};

}  // namespace platform
