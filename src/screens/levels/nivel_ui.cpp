/*
 * Switches one marker between its looks. awake hides the highlight and the angel, so Seleccionar
 * has to come after it; ActualizarEstado leaves both alone and can run before or after. Parts the
 * layout left null are skipped.
 */
#include "screens/levels/nivel_ui.h"

#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"

namespace {

void Mostrar(platform::Node* n, bool valor) {
    if (n) n->set_active(valor);
}

}  // namespace

void NivelUI::awake() {
    platform::log("Ocultar");
    Mostrar(seleccion, false);
    Mostrar(imgAngel, false);
}

void NivelUI::Seleccionar() {
    platform::log("Seleccionar");
    Mostrar(seleccion, true);
    Mostrar(imgAngel, true);
}

void NivelUI::ActualizarEstado(bool alcanzado) {
    if (imgBase) {
        const platform::Sprite& base = alcanzado ? baseAlcanzado : baseBloqueado;
        // An empty sprite leaves the base with the picture it already has.
        if (!base.empty()) imgBase->sprite = base;
    }
    if (txtNumero) txtNumero->color = alcanzado ? numeroAlcanzado : numeroBloqueado;
    Mostrar(candado, !alcanzado);
    for (platform::Image* punto : camino)
        if (punto) punto->color = alcanzado ? caminoAlcanzado : caminoBloqueado;
}
