#pragma once

#include "platform/engine/component.h"

namespace platform {
class Node;
}

// The first screen: prepares the services every other screen relies on,
// grows the logo for two seconds and then moves on, once.
class ControladorSplash : public platform::Component {
public:
    // Set by the layout.
    platform::Node* logoTransform = nullptr;

    void start() override;
};
