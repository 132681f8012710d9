/*
 * Turns presses on a slider into a two-state switch. OnPointerDown notes the value, OnValueChange
 * moves the fill and marks the movement, and OnPointerUp starts the animation to the other end.
 * The state, the label and the owner's callback wait for that animation to finish, while
 * SetearEstadoInicial sets state and label at once.
 */
#include "ui/slider_opciones.h"

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "platform/services.h"
#include "ui/custom_tweens.h"

void SliderOpciones::SetearEstadoInicial(bool valor) {
    _estado = valor;
    if (texto) texto->content = valor ? kTextoOn : kTextoOff;
    if (slider) slider->set_value(valor ? 1.0f : 0.0f);
    // Comes after set_value, since a change reported through OnValueChange would raise the flag
    // again.
    seMovio = false;
    platform::engine().request_redraw();
}

void SliderOpciones::MoverRelleno(float valor) {
    if (fill) fill->rect.size_delta = {-100 * valor, 0};
}

void SliderOpciones::OnValueChange(float valor) {
    MoverRelleno(valor);
    seMovio = true;
}

void SliderOpciones::OnPointerDown() {
    if (slider) valorInicial = slider->value();
}

void SliderOpciones::OnPointerUp() {
    if (!slider) return;
    // Back exactly where it started after moving: the user changed their mind.
    if (slider->value() != valorInicial || !seMovio) AnimarCambioSlider();
}

void SliderOpciones::AnimarCambioSlider() {
    // Always to the other end from where the press found it.
    float destino = valorInicial > 0.5f ? 0.0f : 1.0f;
    // Pressed at 0 and let go at 0.4, it runs from 0.4 to 1.
    CustomTweens::AnimarValor(slider->value(), destino, kDuracion,
                              platform::guarded(watch(),
                                                [this](float v, bool terminado) {
                                                    if (slider) slider->set_value(v);
                                                    MoverRelleno(v);
                                                    if (!terminado) return;
                                                    // The last value is one of the two ends, so anything
                                                    // above 0 means on.
                                                    bool nuevo = v > 0;
                                                    if (texto) texto->content = nuevo ? kTextoOn : kTextoOff;
                                                    _estado = nuevo;
                                                    seMovio = false;
                                                    if (onCambioEstado) onCambioEstado(nuevo);
                                                }),
                              0, CustomTweens::EaseOutQuad);
}
