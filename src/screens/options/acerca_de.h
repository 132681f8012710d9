#pragma once

#include "platform/engine/component.h"

namespace platform {
class Text;
}

// The "Acerca de" window: shows the version the platform reports.
class AcercaDe : public platform::Component {
public:
    platform::Text* version = nullptr;  // set by the layout
    void start() override;
};
