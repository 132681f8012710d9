#pragma once

#include "platform/engine/component.h"

class SliderOpciones;

// The options row that shows or hides the journal's streaks: its switch
// stands as the stored setting and stores each change at once.
class OpcionRachas : public platform::Component {
public:
    // Set by the layout.
    SliderOpciones* slider = nullptr;

    void start() override;
};
