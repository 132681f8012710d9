/*
 * Places the switch from the stored setting before hooking the callback, so only later changes are
 * stored through it.
 */
#include "screens/options/opcion_rachas.h"

#include "state/diario_practica.h"
#include "ui/slider_opciones.h"

void OpcionRachas::start() {
    if (!slider) return;
    slider->setEstado(DiarioPractica::mostrarRachas());
    slider->onCambioEstado = platform::guarded(watch(), [](bool estado) { DiarioPractica::setMostrarRachas(estado); });
}
