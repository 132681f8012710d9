#pragma once

#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/sprite.h"
#include "platform/engine/watch.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform
class Meditacion;

// One numbered meditation of the open theme's row. It shows whether the
// meditation is locked, open or completed, and a tap selects it.
class MeditacionUI : public platform::Component {
public:
    // The item selected last, across rows; ignored once its row is gone.
    static MeditacionUI* anterior();

    // Set by the template.
    platform::Text* numeral = nullptr;
    platform::Image* fondo = nullptr;
    platform::Image* sombraSeleccion = nullptr;
    platform::Button* boton = nullptr;
    platform::Color colorDesbloqueado{};
    platform::Sprite actual;
    platform::Sprite completo;
    platform::Sprite bloqueado;

    // Run, in order, after a tap has selected the item.
    std::vector<std::function<void(Meditacion*)>> onClick;
    Meditacion* meditacion = nullptr;
    int index = 0;

    void SetDatosPlantilla(Meditacion* pMeditacion, int pIndex);
    void Actualizar(Meditacion* pMeditacion);
    void OnBtnClick();
    void Seleccionar(bool seleccionado);
    void SetearAlpha(float a);

    // The record shown still exists: a merge of the server's list makes new
    // records and ends the old ones.
    bool RegistroVivo() const { return meditacion && vigia_.alive(); }

private:
    void AplicarEstado();

    platform::Watch vigia_;
    static inline MeditacionUI* anterior_ = nullptr;
    static inline platform::Watch vigiaAnterior_;
};
