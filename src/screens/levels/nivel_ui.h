#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/sprite.h"

namespace platform {
class Node;
class Image;
class Text;
}  // namespace platform

// One marker of the level ladder. It starts plain; the screen picks the one
// that carries the highlight and the angel.
class NivelUI : public platform::Component {
public:
    // ---- set by the layout --------------------------------------------------
    platform::Node* seleccion = nullptr;
    platform::Node* imgAngel = nullptr;
    platform::Image* imgBase = nullptr;
    platform::Text* txtNumero = nullptr;
    // The look of a level reached and of one still ahead; the small padlock
    // shown on the latter.
    platform::Sprite baseAlcanzado;
    platform::Sprite baseBloqueado;
    platform::Color numeroAlcanzado{};
    platform::Color numeroBloqueado{};
    platform::Node* candado = nullptr;
    // The dots of the road that leads up to this marker, gold once reached.
    std::vector<platform::Image*> camino;
    platform::Color caminoAlcanzado{};
    platform::Color caminoBloqueado{};

    // Hides the highlight and the angel, before the screen starts.
    void awake() override;

    void Seleccionar();
    // Reached or still ahead: the base, the number's colour, the padlock and
    // the road up to it.
    void ActualizarEstado(bool alcanzado);
};
