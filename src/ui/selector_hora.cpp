/*
 * Builds a modal card with two wheels out of engine nodes and turns what they show into one answer
 * for the caller. show() first cancels a card still open, then makes the root object, the two
 * closures that can end it, and the card itself where Posicion() puts it. The closures share one
 * Respuesta, so the first to run answers and later calls do nothing. Both also hold a watch on the
 * root, which keeps them silent once the screen has taken it away.
 */
#include "ui/selector_hora.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/services.h"
#include "ui/controlador_fecha.h"
#include "ui/custom_tweens.h"
#include "ui/estilo.h"
#include "ui/rueda.h"

using namespace platform;

namespace {

constexpr Vec2 kTarjeta{640, 760};
constexpr float kAltoColumna = 420;
// The columns are centred at -130 and 130, so they span -230 to -30 and 30 to 230, and the 60
// units between them hold the colon.
constexpr float kAnchoColumna = 200;
constexpr int kVisibles = 5;
constexpr float kFila = kAltoColumna / kVisibles;  // a whole number: rows go round without drift
constexpr float kMargen = 30;
constexpr float kSeparacion = 24;
constexpr float kArribaColumna = -170;

// Entry i is the text of i, so a value and its index are the same number: 7 is "07" at index 7.
std::vector<std::string> Numeros(int cuantos) {
    std::vector<std::string> v;
    for (int i = 0; i < cuantos; ++i) {
        char s[12];
        std::snprintf(s, sizeof s, "%02d", i);
        v.emplace_back(s);
    }
    return v;
}

ScrollInfinito& Columna(Node& tarjeta, const std::string& name, float x, int valores, int inicial) {
    return ConstruirRueda(tarjeta, name, Rect::at({0.5f, 1}, {0.5f, 1}, x, kArribaColumna, kAnchoColumna, kAltoColumna),
                          kVisibles, Numeros(valores), inicial);
}

// Where the card goes: under the anchor when it fits, else over it, and
// centred on it as far as the screen allows. In canvas units, pivot at the
// card's centre.
Vec2 Posicion(const ScreenRect& ancla) {
    Engine& e = engine();
    Vec2 lienzo = e.canvas_size();
    Vec2 arriba = e.pixel_to_canvas({ancla.x, ancla.y});
    Vec2 abajo = e.pixel_to_canvas({ancla.x + ancla.width, ancla.y + ancla.height});
    float cx = (arriba.x + abajo.x) * 0.5f;
    // The centre stays at 30 + 320 = 350 or more. On a canvas too narrow for both margins the
    // upper limit would fall below the lower one, which std::clamp does not allow, so max raises
    // it and the left margin wins.
    cx = std::clamp(cx, kMargen + kTarjeta.x * 0.5f,
                    std::max(kMargen + kTarjeta.x * 0.5f, lienzo.x - kMargen - kTarjeta.x * 0.5f));
    float cy = abajo.y - kSeparacion - kTarjeta.y * 0.5f;
    // Canvas y grows upwards. With the anchor's lower edge at 1000 the centre is 1000 - 24 - 380 =
    // 596 and the card ends at 216, which fits; with the edge at 700 it would end at -84, so it
    // goes over the anchor.
    if (cy - kTarjeta.y * 0.5f < kMargen) cy = arriba.y + kSeparacion + kTarjeta.y * 0.5f;
    cy = std::clamp(cy, kMargen + kTarjeta.y * 0.5f,
                    std::max(kMargen + kTarjeta.y * 0.5f, lienzo.y - kMargen - kTarjeta.y * 0.5f));
    return {cx, cy};
}

}  // namespace

void SelectorHora::show(const ScreenRect& anchor, const DateTime& initial, std::function<void(std::int64_t)> on_picked,
                        std::function<void()> on_cancelled) {
    Engine& e = engine();
    // One at a time: a picker still open is cancelled.
    if (cancelarAbierto) std::exchange(cancelarAbierto, nullptr)();

    Node* raiz = e.create_object(kNombre);
    auto& fecha = raiz->add<ControladorFecha>();

    // Answers once, then the modal goes.
    struct Respuesta {
        std::function<void(std::int64_t)> elegido;
        std::function<void()> cancelado;
        DateTime inicial;
        bool dada = false;
    };
    // Shared because each std::function keeps its own copy of a closure, and dada must be one flag
    // for all of them.
    auto r = std::make_shared<Respuesta>(Respuesta{std::move(on_picked), std::move(on_cancelled), initial});
    Watch vivo = raiz->watch();
    auto cancelar = [r, raiz, vivo] {
        if (r->dada || !vivo.alive()) return;
        r->dada = true;
        raiz->destroy();
        if (r->cancelado) r->cancelado();
    };
    auto aceptar = [r, raiz, vivo, &fecha] {
        if (r->dada || !vivo.alive()) return;
        r->dada = true;
        // The wheels are read before the root is destroyed, since fecha is a component of it. The
        // date stays that of the initial value: 14:20:35 with 15 and 05 picked gives 15:05:00.
        fecha.GrabarValores();
        DateTime t = r->inicial;
        t.hour = fecha.valoresGuarados.at(0);
        t.minute = fecha.valoresGuarados.at(1);
        t.second = 0;
        raiz->destroy();
        if (r->elegido) r->elegido(TimePicker::encode_picked_time(t));
    };

    // It stays set after an answer; calling it then does nothing, because dada is true or the root
    // is gone.
    cancelarAbierto = cancelar;

    // A tap beside the card cancels, as on a phone.
    Node* velo = raiz->add_child("Velo");
    velo->rect = Rect::stretch();
    auto& veloImg = velo->add<Image>(Color::rgb(0x0B0920, 0.0f));
    velo->add<Button>(cancelar);

    Node* tarjeta = raiz->add_child("Tarjeta");
    Vec2 p = Posicion(anchor);
    tarjeta->rect = Rect::at({0, 0}, {0.5f, 0.5f}, p.x, p.y, kTarjeta.x, kTarjeta.y);
    tarjeta->add<Image>(Color::rgb(0xF3C969, 0.35f), 56);
    Node* fondo = tarjeta->add_child("Fondo");
    fondo->rect = Rect::stretch();
    fondo->rect.size_delta = {-8, -8};
    fondo->add<Image>(estilo::kIndigo, 52);

    estilo::Etiqueta(*tarjeta, "Titulo", "Elige la hora", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -30, 560, 76), 52,
                     estilo::kOro, HAlign::Center, true);
    ScrollInfinito& horas = Columna(*tarjeta, "Horas", -130, 24, initial.hour);
    ScrollInfinito& minutos = Columna(*tarjeta, "Minutos", 130, 60, initial.minute);
    // This order fixes the indexes that aceptar reads: 0 for the hours, 1 for the minutes.
    fecha.scrolls = {&horas, &minutos};
    estilo::Etiqueta(*tarjeta, "DosPuntos", ":",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, kArribaColumna - (kAltoColumna - kFila) * 0.5f, 60, kFila), 72,
                     estilo::kOro, HAlign::Center, true);
    estilo::Etiqueta(*tarjeta, "EtiquetaHoras", "horas", Rect::at({0.5f, 1}, {0.5f, 1}, -130, -112, kAnchoColumna, 50),
                     34, estilo::kTintaSuave);
    estilo::Etiqueta(*tarjeta, "EtiquetaMinutos", "minutos",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 130, -112, kAnchoColumna, 50), 34, estilo::kTintaSuave);

    estilo::Boton(*tarjeta, "BtnCancelar", "Cancelar", Rect::at({0.5f, 0}, {0.5f, 0}, -145, 34, 260, 110), cancelar, "",
                  Color::rgb(0xFFFFFF, 0.16f));
    estilo::Boton(*tarjeta, "BtnAceptar", "Aceptar", Rect::at({0.5f, 0}, {0.5f, 0}, 145, 34, 260, 110), aceptar);

    // In with the dialogs' spring, over a veil that darkens.
    CustomTweens::AnimarVector3({0.6f, 0.6f, 1}, {1, 1, 1}, 0.25f,
                                guarded(vivo, [tarjeta](Vec3 v, bool) { tarjeta->rect.local_scale = v; }), 0,
                                CustomTweens::EaseOutBack);
    // veloImg belongs to the root, so guarded stops the animation from writing to it once the root
    // is gone.
    CustomTweens::AnimarValor(0, 0.72f, 0.25f, guarded(vivo, [&veloImg](float a, bool) { veloImg.color.a = a; }));
    e.request_redraw();
}
