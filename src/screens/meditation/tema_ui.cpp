/*
 * Fills a card from its theme's record, turns the theme's progress into a bar and a percentage,
 * and on a tap records the theme in statics shared by the cards before running the card's
 * handlers.
 */
#include "screens/meditation/tema_ui.h"

#include <cmath>
#include <string>

#include "catalogue/tema_meditacion.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "screens/meditation/menu_temas_meditacion.h"

void TemaUI::SetDatosPlantilla(TemaMeditacion* pTema, int pIndex) {
    tema = pTema;
    index = pIndex;
    if (sliderProgreso) sliderProgreso->node().set_active(true);
    if (fondo) fondo->sprite = tema->preview;
    if (titulo) titulo->content = tema->titulo;
    if (subtitulo) subtitulo->content = tema->previewSubtitulo;
    CalcularProgreso();
}

void TemaUI::CalcularProgreso() {
    // A theme without meditations counts as nothing done: 0 %.
    float valor = tema ? tema->ObtenerProgreso() : 0.0f;
    if (sliderProgreso) {
        sliderProgreso->set_value(valor);
        // Read back so that the label is worked out from the value the slider holds, and text and
        // bar agree.
        valor = sliderProgreso->value();
    }
    // Whole percent, rounded down in single precision: 1 of 3 reads 33 %.
    const int porcentaje = int(std::floor(valor * 100.0f));
    if (progreso) progreso->content = std::to_string(porcentaje) + " %";
}

void TemaUI::OnTemaClick() {
    if (MenuTemasMeditacion::seleccionado) return;
    // Both statics are set before the handlers run, so a handler can already read the chosen
    // theme.
    MenuTemasMeditacion::seleccionado = true;
    MenuTemasMeditacion::temaSeleccionado = tema;
    // A handler may replace the screen; run copies.
    auto handlers = onClickDesbloqueado;
    // Calling an empty std::function would throw, so those are skipped.
    for (auto& h : handlers)
        if (h) h();
}
