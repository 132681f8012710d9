#pragma once

#include "platform/engine/watch.h"

namespace platform {

class Node;

// Behaviour attached to a node. The engine calls awake() and on_enable() the
// first time the node is active in the hierarchy (after the layout has set the
// component's fields), start() once before the first update(), and update()
// every frame while the node is active and the component enabled.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& node() const { return *node_; }
    Watch watch() const { return lifetime_.watch(); }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on a node that is active in the hierarchy.
    bool active_and_enabled() const;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_destroy() {}
    // The app goes to the background (true) or comes back (false).
    virtual void on_application_pause(bool /*paused*/) {}
    // True while the component changes what is on screen by itself (a
    // running animation); the desktop loop sleeps while nothing is.
    virtual bool animating() const { return false; }
    // Frames a second that what it animates needs right now, so that each
    // frame moves it by about a pixel; 0 (the default): every frame the
    // target frame rate gives. Slow motion drawn at 60 frames a second
    // repaints the same pixels over and over.
    virtual float frame_rate() const { return 0; }

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_sent_ = false;
    Lifetime lifetime_;
};

}  // namespace platform
