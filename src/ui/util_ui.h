#pragma once

#include <string>

// Layout width and duration texts shared by several screens.
class UtilUI {
public:
    // Width, in layout units, of a layout scaled so that its height is
    // altoReferencia units on the current screen.
    static float ObtenerAnchoPantalla(float altoReferencia);
    // "mm:ss" for a number of seconds. Minutes have no upper limit and no
    // hours field (62:05, 100:00).
    static std::string FormatearTiempo(float tiempo);
};
