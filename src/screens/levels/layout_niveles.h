#pragma once

namespace platform {
class Node;
}

// The levels screen: a header with the back control, the ladder of twenty
// markers "Scroll/Contenedor/Nivel0".."Nivel19" winding up a scrolling road,
// and the level pop-up "MensajeNivel" with its feathers and padlock.
void ConstruirNiveles(platform::Node& raiz);
