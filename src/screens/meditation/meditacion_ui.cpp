#include "screens/meditation/meditacion_ui.h"

#include <algorithm>
#include <string>

#include "catalogue/meditacion.h"
#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"

MeditacionUI* MeditacionUI::anterior() { return vigiaAnterior_.alive() ? anterior_ : nullptr; }

void MeditacionUI::SetDatosPlantilla(Meditacion* pMeditacion, int pIndex) {
    meditacion = pMeditacion;
    vigia_ = pMeditacion ? pMeditacion->watch() : platform::Watch{};
    index = pIndex;
    if (numeral) numeral->content = std::to_string(pIndex + 1);
    if (fondo) fondo->color = {1, 1, 1, 1};
    if (sombraSeleccion) sombraSeleccion->node().set_active(false);
    AplicarEstado();
}

void MeditacionUI::Actualizar(Meditacion* pMeditacion) {
    meditacion = pMeditacion;
    vigia_ = pMeditacion ? pMeditacion->watch() : platform::Watch{};
    AplicarEstado();
}

// Locked keeps the number's colour as laid out; open takes the open colour;
// completed turns it white.
void MeditacionUI::AplicarEstado() {
    if (!RegistroVivo()) return;
    if (!meditacion->desbloqueado()) {
        if (fondo) fondo->sprite = bloqueado;
    } else if (!meditacion->completado()) {
        if (fondo) fondo->sprite = actual;
        if (numeral) numeral->color = colorDesbloqueado;
    } else {
        if (fondo) fondo->sprite = completo;
        if (numeral) numeral->color = {1, 1, 1, 1};
    }
}

void MeditacionUI::OnBtnClick() {
    platform::log("OnBtnClick");
    if (MeditacionUI* a = anterior()) a->Seleccionar(false);
    Seleccionar(true);
    // A record replaced by a merge is not handed on; the panel moves the
    // row to the new records and shows this item's detail itself.
    if (!RegistroVivo()) return;
    auto handlers = onClick;
    for (auto& h : handlers)
        if (h) h(meditacion);
}

void MeditacionUI::Seleccionar(bool seleccionado) {
    if (seleccionado) {
        anterior_ = this;
        vigiaAnterior_ = watch();
    }
    if (sombraSeleccion) sombraSeleccion->node().set_active(seleccionado);
    // The selected item cannot be tapped again.
    if (boton) boton->is_interactable = !seleccionado;
}

void MeditacionUI::SetearAlpha(float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    if (numeral) numeral->color.a = a;
    if (fondo) {
        const bool abierta = RegistroVivo() && meditacion->desbloqueado();
        fondo->color.a = abierta ? a : a * 0.5f;
    }
}
