#include "screens/messages/esfera_energia.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/services.h"
#include "screens/messages/controlador_menu_mensaje.h"
#include "ui/custom_tweens.h"

namespace {

constexpr float kGradosPorRadian = 57.29578f;
// A finger's degree around the centre winds the sphere this many degrees.
constexpr float kAmplificacion = 200;
constexpr float kVelocidadMaxima = 10.5f;

// The signed difference from `desde` to `hasta`, the short way round:
// (-180, 180].
float DiferenciaAngular(float desde, float hasta) {
    float d = std::fmod(hasta - desde, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

void Detener(platform::RoutineHandle& h) {
    // Stopping an ended tween would still count it off the runner.
    if (h.running()) CustomTweens::DetenerAnimacion(h);
    h = {};
}

}  // namespace

int EsferaEnergia::Giros() const { return controlador ? controlador->giros : 7; }

void EsferaEnergia::awake() { ActualizarContador(); }

void EsferaEnergia::on_destroy() {
    for (platform::RoutineHandle* h : {&tweenAparecer, &tweenGiro, &tweenFrenado, &tweenOcultar}) Detener(*h);
}

void EsferaEnergia::ActualizarContador() {
    if (textoVueltas) textoVueltas->content = std::to_string(numVuletas) + "/" + std::to_string(Giros());
    platform::engine().request_redraw();
}

void EsferaEnergia::Mostrar() {
    // What is left of the last cycle must not reach this one: a button turn
    // still under way would count here, a fade would fight the new one.
    for (platform::RoutineHandle* h : {&tweenAparecer, &tweenGiro, &tweenFrenado, &tweenOcultar}) Detener(*h);
    animando = false;
    velocidadAngular = 0;
    SoltarDedo();

    if (canvasGroup) canvasGroup->alpha = 1;
    termino = false;
    numVuletas = 0;
    anguloTotal = 0;
    if (esfera) esfera->rect.rotation = {0, 0, 0};
    ActualizarContador();

    auto w = watch();
    tweenAparecer = CustomTweens::AnimarValor(0, 1, 1, [this, w](float a, bool) {
        if (!w.alive()) return;
        if (canvasGroup) canvasGroup->alpha = a;
        platform::engine().request_redraw();
    });
}

void EsferaEnergia::on_disable() { SoltarDedo(); }

void EsferaEnergia::SoltarDedo() {
    // A finger still down when the sphere went away must not wind the next
    // cycle from where it was then.
    seleccionado = false;
    anguloAnterior = kSinAngulo;
    anguloDelta = 0;
}

void EsferaEnergia::OnPointerDown() {
    platform::log("PointerDown");
    seleccionado = true;
    velocidadAngular = 0;
    Detener(tweenFrenado);
}

void EsferaEnergia::OnPointerUp() {
    platform::log("PointerUp");
    if (!seleccionado) return;
    seleccionado = false;
    // The sparks spin on only when the finger was still moving as it let go.
    const bool enMovimiento = anguloDelta != 0;
    anguloAnterior = kSinAngulo;
    anguloDelta = 0;
    if (!enMovimiento || termino || velocidadAngular == 0) {
        velocidadAngular = 0;
        return;
    }
    auto w = watch();
    tweenFrenado = CustomTweens::AnimarValor(
        std::abs(velocidadAngular), 0, 0.5f,
        [this, w](float v, bool) {
            if (w.alive()) velocidadAngular = v;
        },
        0, Curvas::EaseOutQuad);
}

void EsferaEnergia::update() {
    if (seleccionado && !termino) CalcularVelocidadAngular();
    GirarDestellos();
}

bool EsferaEnergia::animating() const { return seleccionado || velocidadAngular != 0; }

void EsferaEnergia::CalcularVelocidadAngular() {
    platform::log(std::to_string(anguloTotal));
    if (!esfera) return;
    platform::Engine& e = platform::engine();
    const platform::Vec2 dedo = e.pixel_to_canvas(e.pointer_position());
    const platform::Vec2 centro = esfera->canvas_position();
    const float a = std::atan2(dedo.y - centro.y, dedo.x - centro.x) * kGradosPorRadian;

    // The first step of a drag only learns where the finger is.
    if (anguloAnterior == kSinAngulo) anguloAnterior = a;
    const float delta = DiferenciaAngular(anguloAnterior, a);
    anguloAnterior = a;
    anguloDelta = kAmplificacion * delta;
    velocidadAngular = std::clamp(velocidadAngular + kAmplificacion * anguloDelta, -kVelocidadMaxima, kVelocidadMaxima);

    // Either way round winds the sphere the same way.
    anguloTotal -= std::abs(anguloDelta);
    if (anguloTotal <= -360.0f) {
        platform::log("GGiro");
        // One turn a frame at most; whole turns beyond it are dropped.
        anguloTotal = std::fmod(anguloTotal, 360.0f);
        ++numVuletas;
        ActualizarContador();
        if (numVuletas == Giros()) Ocultar();
    }
    if (anguloDelta != 0) {
        esfera->rect.rotation = {0, 0, anguloTotal};
        e.request_redraw();
    }
}

void EsferaEnergia::GirarDestellos() {
    // Only after the finger let go: while it drags, the sparks ride with the
    // sphere they sit on.
    if (seleccionado || velocidadAngular == 0 || !destellos) return;
    // Degrees per sixtieth of a second, whatever the frame rate.
    destellos->rect.rotation.z =
        std::fmod(destellos->rect.rotation.z - std::abs(velocidadAngular) * platform::engine().delta_time() * 60.0f,
                  360.0f);
    platform::engine().request_redraw();
}

void EsferaEnergia::OnBtnEsfera() {
    if (animando || termino) return;
    animando = true;
    auto w = watch();
    tweenGiro = CustomTweens::AnimarValor(
        0, -360, 2,
        [this, w](float v, bool fin) {
            if (!w.alive()) return;
            if (esfera) esfera->rect.rotation = {0, 0, v};
            platform::engine().request_redraw();
            if (!fin) return;
            animando = false;
            // A turn that ends after the cycle did changes nothing more: the
            // counter stays at its last value and the message comes once.
            if (termino) return;
            ++numVuletas;
            ActualizarContador();
            if (numVuletas == Giros()) Ocultar();
        },
        0, Curvas::EaseInOutQuad);
}

void EsferaEnergia::Ocultar() {
    if (termino) return;
    termino = true;
    Detener(tweenAparecer);
    auto w = watch();
    tweenOcultar = CustomTweens::AnimarValor(1, 0, 1, [this, w](float a, bool fin) {
        if (!w.alive()) return;
        if (canvasGroup) canvasGroup->alpha = a;
        platform::engine().request_redraw();
        if (fin && controlador) controlador->MostrarMensaje();
    });
}
