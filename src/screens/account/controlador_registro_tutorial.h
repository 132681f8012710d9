#pragma once

#include "platform/engine/component.h"

// The first-run screen. For now it welcomes the user and can be skipped.
class ControladorRegistroTutorial : public platform::Component {
public:
    // The first-run screen is done: later launches open the main menu.
    void OnBtnSaltar();
};
