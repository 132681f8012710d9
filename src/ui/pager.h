#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/sprite.h"

namespace platform {
class Image;
}

// The row of page markers under a paged view: the current page's marker
// shows `activo`, every other one `inactivo`.
class Pager : public platform::Component {
public:
    // Set by the layout: the two pictures and one marker per page, in order.
    platform::Sprite activo;
    platform::Sprite inactivo;
    std::vector<platform::Image*> markers;

    // An index outside the markers leaves every marker inactive.
    void SetPaginaActiva(int pagina);

    void start() override;

private:
    int paginaActiva = 0;
};
