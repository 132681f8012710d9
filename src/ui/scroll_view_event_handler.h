#pragma once

#include "platform/engine/component.h"
#include "platform/engine/pointer.h"

namespace platform {
class ScrollView;
}

// Hands the drags (and the wheel) that land on its node to a scroll view
// elsewhere in the tree: for what lies over a scroll view without being
// part of its content, like a picker's centre frame. The engine gives a
// whole drag to one handler, so the moves go along with its start and end.
class ScrollViewEventHandler : public platform::Component, public platform::PointerHandler {
public:
    platform::ScrollView* scrollView = nullptr;  // set by the layout, or the node's own

    void start() override;
    unsigned pointer_kinds() const override { return kDrag | kScroll; }
    void on_begin_drag(const platform::PointerEvent& e) override;
    void on_drag(const platform::PointerEvent& e) override;
    void on_end_drag(const platform::PointerEvent& e) override;
    void on_scroll(const platform::PointerEvent& e) override;
};
