#pragma once

#include "platform/engine/component.h"
#include "platform/engine/pointer.h"
#include "platform/engine/routine.h"

namespace platform {
class Node;
class ScrollView;
}  // namespace platform
class Pager;

// The tutorial's strip of five pages: a drag of more than 0.075 of the
// strip's travel moves one page, anything less slides back. A wheel notch
// and the arrow keys turn one whole page.
class Tutorial : public platform::Component, public platform::PointerHandler {
public:
    static constexpr float kAnchoPagina = 830;
    static constexpr int kUltimaPagina = 4;

    // Set by the layout.
    platform::Node* content = nullptr;
    platform::ScrollView* scrollView = nullptr;
    Pager* pager = nullptr;

    // Back to the first page; the markers follow at the next slide's end.
    void Mostrar();
    void OnDragStart();
    void OnDragEnd();
    // One page on (1) or back (-1), within the strip.
    void Pasar(int paso);

    unsigned pointer_kinds() const override { return kScroll; }
    void on_scroll(const platform::PointerEvent& e) override;
    bool on_key(platform::Key key) override;

    void on_enable() override { Mostrar(); }

    int indexTutorial = 0;

private:
    void Deslizar();
    float posInicial = 0;
    platform::RoutineHandle animSlider;
};
