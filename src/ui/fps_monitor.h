#pragma once

#include "platform/engine/component.h"

namespace platform {
class Text;
}

// A frame-rate read-out: "FPS:" and the whole frames per second of the frame
// just run.
class FPSMonitor : public platform::Component {
public:
    // Set by the layout.
    platform::Text* fpsText = nullptr;

    void update() override;
};
