#pragma once

#include "platform/engine/component.h"

namespace platform {
class Node;
class ScrollView;
}  // namespace platform

// Says that a text scrolls: `abajo` shows while more of the content lies
// below the view, `arriba` while some has scrolled away above it. Both stay
// hidden while the view does not scroll vertically or its content fits.
class IndicadorScroll : public platform::Component {
public:
    platform::ScrollView* scroll = nullptr;
    platform::Node* arriba = nullptr;
    platform::Node* abajo = nullptr;

    void on_enable() override { Actualizar(); }
    void update() override { Actualizar(); }

private:
    void Actualizar();
};
