#pragma once

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/pointer.h"

namespace platform {

class Node;

// An on/off control. `checkmark`, when set, is shown only while on.
class Toggle : public Component, public PointerHandler {
public:
    bool is_on() const { return on_; }
    void set_on(bool on);                 // notifies on change
    void set_on_without_notify(bool on);

    bool is_interactable = true;
    Node* checkmark = nullptr;
    std::function<void(bool)> on_value_changed;

    void awake() override;
    bool interactable() const override;
    unsigned pointer_kinds() const override { return kClick; }
    void on_click(const PointerEvent&) override;

private:
    void show_checkmark();
    bool on_ = false;
};

}  // namespace platform
