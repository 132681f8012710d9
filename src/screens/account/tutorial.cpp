/*
 * Turns drags, wheel notches and arrow keys into a page index held between 0 and kUltimaPagina,
 * then slides the strip to that page. OnDragStart must run before OnDragEnd, which measures the
 * travel from the position it stored. Both OnDragEnd and Pasar finish in Deslizar, which animates
 * the strip and moves the pager's marker when the slide ends.
 */
#include "screens/account/tutorial.h"

#include <algorithm>

#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "ui/custom_tweens.h"
#include "ui/pager.h"

using namespace platform;

namespace {
constexpr float kUmbral = 0.075f;
}

void Tutorial::Mostrar() {
    content->rect.anchored_position = {0, 0};
    indexTutorial = 0;
}

void Tutorial::OnDragStart() { posInicial = scrollView->normalized_position().x; }

void Tutorial::OnDragEnd() {
    float d = scrollView->normalized_position().x - posInicial;
    if (d > kUmbral)
        indexTutorial = std::min(indexTutorial + 1, kUltimaPagina);
    else if (d < -kUmbral)
        indexTutorial = std::max(0, indexTutorial - 1);
    Deslizar();
}

void Tutorial::Pasar(int paso) {
    indexTutorial = std::clamp(indexTutorial + paso, 0, kUltimaPagina);
    Deslizar();
}

// Away from the user moves on, as the strip would scroll.
void Tutorial::on_scroll(const PointerEvent& e) {
    if (e.delta.y != 0 && !scrollView->dragging()) Pasar(e.delta.y > 0 ? 1 : -1);
}

bool Tutorial::on_key(Key key) {
    if (key != Key::Left && key != Key::Right) return false;
    Pasar(key == Key::Right ? 1 : -1);
    return true;
}

void Tutorial::Deslizar() {
    // The running slide is stopped first, so that two never write the position at once. The new
    // one starts wherever the strip is: page 2 ends at 2 * -830 = -1660.
    if (animSlider) CustomTweens::DetenerAnimacion(animSlider);
    animSlider = CustomTweens::AnimarValor(
        content->rect.anchored_position.x, float(indexTutorial) * -kAnchoPagina, 0.35f,
        guarded(watch(),
                [this](float v, bool terminado) {
                    content->rect.anchored_position = {v, 0};
                    if (terminado) pager->SetPaginaActiva(indexTutorial);
                }),
        0, CustomTweens::EaseOutQuad);
}
