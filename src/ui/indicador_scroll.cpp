/*
 * Works out how much of a scroll view's content lies outside the view, on enabling and on each
 * update, and switches two marker nodes to match.
 */
#include "ui/indicador_scroll.h"

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/services.h"

namespace {

void Poner(platform::Node* n, bool visible) {
    // Acts only on a change, so a still view requests no redraws.
    if (!n || n->active_self() == visible) return;
    n->set_active(visible);
    platform::engine().request_redraw();
}

}  // namespace

void IndicadorScroll::Actualizar() {
    bool masAbajo = false, masArriba = false;
    if (scroll && scroll->vertical && scroll->content) {
        // Less than a unit to go counts as the end, so rounding leaves no fade.
        const float sobra = scroll->content->size().y - scroll->node().size().y;
        if (sobra > 1) {
            const float y = scroll->normalized_position().y;
            // y runs from 1 at the top to 0 at the end: with sobra 300 and y 0.25, 75 units remain
            // below and 225 above.
            masAbajo = y * sobra > 1;
            masArriba = (1 - y) * sobra > 1;
        }
    }
    Poner(abajo, masAbajo);
    Poner(arriba, masArriba);
}
