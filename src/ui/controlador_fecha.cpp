/*
 * Copies each wheel column's current index into the saved list, 0 for null columns.
 */
#include "ui/controlador_fecha.h"

#include "ui/scroll_infinito.h"

void ControladorFecha::GrabarValores() {
    valoresGuarados.resize(scrolls.size());
    for (std::size_t i = 0; i < scrolls.size(); ++i) valoresGuarados[i] = scrolls[i] ? scrolls[i]->indiceActual : 0;
}
