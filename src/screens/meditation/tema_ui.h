#pragma once

#include <functional>
#include <vector>

#include "platform/engine/component.h"

namespace platform {
class Image;
class Slider;
class Text;
}  // namespace platform
class TemaMeditacion;

// One card of the theme list: the theme's picture, title, preview line and
// how much of it is completed. A tap opens the theme unless another one is
// already on its way.
class TemaUI : public platform::Component {
public:
    // Set by the template.
    platform::Image* fondo = nullptr;
    platform::Text* titulo = nullptr;
    platform::Text* subtitulo = nullptr;
    platform::Text* progreso = nullptr;
    platform::Slider* sliderProgreso = nullptr;

    // Run, in order, by a tap that opens the theme.
    std::vector<std::function<void()>> onClickDesbloqueado;
    TemaMeditacion* tema = nullptr;
    int index = 0;

    void SetDatosPlantilla(TemaMeditacion* pTema, int pIndex);
    void CalcularProgreso();
    void OnTemaClick();
};
