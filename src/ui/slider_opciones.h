#pragma once

#include <functional>

#include "platform/engine/component.h"

namespace platform {
class Node;
class Slider;
class Text;
struct PointerEvent;
}  // namespace platform

// The on/off switch: a slider from 0 to 1 used as a toggle. Tapped or
// dragged, it always settles at one end with a short animation and only then
// tells its owner the new state.
class SliderOpciones : public platform::Component {
public:
    // Set by the layout (layout_slider_opciones.h wires the slider's events).
    platform::Slider* slider = nullptr;
    platform::Node* fill = nullptr;
    platform::Text* texto = nullptr;
    // Set by the owning screen; told of each change the user makes.
    std::function<void(bool)> onCambioEstado;

    bool estado() const { return _estado; }
    // No animation and no call to onCambioEstado. It also forgets that the
    // value moved, so the next tap flips the switch like any other.
    void setEstado(bool valor) { SetearEstadoInicial(valor); }

    void OnValueChange(float valor);
    void OnPointerDown();
    void OnPointerUp();

    // On and off as the label reads them.
    static constexpr const char* kTextoOn = "on";
    static constexpr const char* kTextoOff = "off";
    static constexpr float kDuracion = 0.3f;

private:
    void SetearEstadoInicial(bool valor);
    void AnimarCambioSlider();
    void MoverRelleno(float valor);

    bool _estado = false;
    float valorInicial = 0;
    bool seMovio = false;
};
