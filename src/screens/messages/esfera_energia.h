#pragma once

#include "platform/engine/component.h"
#include "platform/engine/pointer.h"
#include "platform/engine/routine.h"

namespace platform {
class Node;
class Text;
class Group;
}  // namespace platform

class ControladorMenuMensaje;

// The energy sphere: wound by a finger dragged around it, or a turn at a time
// by its button, until `giros` turns are counted; then it fades out and the
// controller shows the message. Sits on the sphere's view, which takes the
// presses of its touch area.
class EsferaEnergia : public platform::Component, public platform::PointerHandler {
public:
    // ---- set by the layout ----------------------------------------------------
    ControladorMenuMensaje* controlador = nullptr;
    // The picture that turns.
    platform::Node* esfera = nullptr;
    platform::Text* textoVueltas = nullptr;
    platform::Group* canvasGroup = nullptr;
    // A ring of sparks that keeps turning a moment after the finger lets go;
    // only a picture, it never counts a turn. May be missing.
    platform::Node* destellos = nullptr;

    // A new cycle: counter at 0, sphere upright, fading in over a second.
    void Mostrar();
    // Ends the cycle: nothing counts any more, and a second of fading later
    // the controller shows the message.
    void Ocultar();
    // One automatic turn of two seconds; ignored while one runs.
    void OnBtnEsfera();

    void OnPointerDown();
    void OnPointerUp();

    void awake() override;
    void update() override;
    bool animating() const override;
    void on_disable() override;
    void on_destroy() override;

    unsigned pointer_kinds() const override { return kPress; }
    void on_pointer_down(const platform::PointerEvent&) override { OnPointerDown(); }
    void on_pointer_up(const platform::PointerEvent&) override { OnPointerUp(); }

    // For tests and the counter.
    int vueltas() const { return numVuletas; }
    bool terminado() const { return termino; }
    float total() const { return anguloTotal; }

private:
    static constexpr float kSinAngulo = -9999;

    void CalcularVelocidadAngular();
    void ActualizarContador();
    void GirarDestellos();
    void SoltarDedo();
    int Giros() const;

    bool seleccionado = false;
    float anguloAnterior = kSinAngulo;
    float anguloDelta = 0;
    float anguloTotal = 0;
    int numVuletas = 0;
    bool termino = false;
    bool animando = false;
    // Degrees per frame of the sparks' after-spin, eased to 0 on release.
    float velocidadAngular = 0;

    platform::RoutineHandle tweenAparecer;
    platform::RoutineHandle tweenGiro;
    platform::RoutineHandle tweenFrenado;
    platform::RoutineHandle tweenOcultar;
};
