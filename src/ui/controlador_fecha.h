#pragma once

#include <vector>

#include "platform/engine/component.h"

class ScrollInfinito;

// Groups the columns of a wheel picker and keeps their values when asked.
class ControladorFecha : public platform::Component {
public:
    std::vector<ScrollInfinito*> scrolls;  // set by the layout
    std::vector<int> valoresGuarados;      // the saved indices, one per column

    void start() override { valoresGuarados.assign(scrolls.size(), 0); }
    // Saves each column's value index, in the order of the columns.
    void GrabarValores();
};
