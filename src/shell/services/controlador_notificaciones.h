#pragma once

#include "platform/engine/component.h"

// The reminder scheduler: one object kept across screens for the whole run.
class ControladorNotificaciones : public platform::Component {
public:
    // Creates the scheduler object and the reminder channels, once.
    static void Init();
    static ControladorNotificaciones* instancia();
};
