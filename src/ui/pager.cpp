/*
 * Gives each marker the picture that fits the current page, starting with page 0.
 */
#include "ui/pager.h"

#include "platform/engine/image.h"

void Pager::start() { SetPaginaActiva(0); }

void Pager::SetPaginaActiva(int pagina) {
    paginaActiva = pagina;
    for (std::size_t i = 0; i < markers.size(); ++i)
        if (markers[i]) markers[i]->sprite = int(i) == paginaActiva ? activo : inactivo;
}
