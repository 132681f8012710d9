#pragma once

#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/pointer.h"

namespace platform {

// A clickable control. While pressed the backend darkens the node's image.
class Button : public Component, public PointerHandler {
public:
    Button() = default;
    explicit Button(std::function<void()> f) { on_click_handlers.push_back(std::move(f)); }

    void click();  // as if the user clicked, if interactable

    bool is_interactable = true;
    bool pressed = false;
    // Keys that click this button while a tap could reach it: Key::Back for
    // a screen's back control or a pop-up's close.
    std::vector<Key> shortcuts;
    std::vector<std::function<void()>> on_click_handlers;

    bool interactable() const override;
    bool has_shortcut(Key k) const override;
    unsigned pointer_kinds() const override { return kPress | kClick; }
    void on_pointer_down(const PointerEvent&) override;
    void on_pointer_up(const PointerEvent&) override;
    void on_click(const PointerEvent&) override;
};

}  // namespace platform
