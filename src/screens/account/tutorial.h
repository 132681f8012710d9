#pragma once

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace platform {
class Node;
class ScrollView;
}  // namespace platform
class Pager;

// The tutorial's strip of five pages: a drag of more than 0.075 of the
// strip's travel moves one page, anything less slides back.
class Tutorial : public platform::Component {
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

    void on_enable() override { Mostrar(); }

    int indexTutorial = 0;

private:
    float posInicial = 0;
    platform::RoutineHandle animSlider;
};
