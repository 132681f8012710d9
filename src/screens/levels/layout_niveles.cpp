#include "screens/levels/layout_niveles.h"

#include <cmath>
#include <string>

#include "platform/engine/armature.h"
#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "screens/levels/controlador_niveles.h"
#include "screens/levels/nivel_ui.h"
#include "ui/estilo.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

namespace {

constexpr int kNumNiveles = 20;
// Where the road begins, below the header.
constexpr float kAltoCabecera = 330;
// The road: markers this far apart upwards, swinging left and right by
// kAmplitud on a sine, which keeps them on the narrowest canvas (886 units).
constexpr float kPaso = 300;
constexpr float kAmplitud = 250;
constexpr float kFrecuencia = 0.78f;
constexpr float kMargenAbajo = 260;
constexpr float kMargenArriba = 420;
constexpr float kLadoMarcador = 190;
// The dots between two markers, as fractions of the step: the gap the
// markers leave free.
constexpr float kPuntos[] = {0.35f, 0.5f, 0.65f};

const Color kPuntoAlcanzado = Color::rgb(0xF3C969, 0.9f);
const Color kPuntoBloqueado = Color::rgb(0xD9D4F2, 0.28f);

// Where the road passes at step u (marker i sits at u = i), from the
// content's bottom centre.
Vec2 Camino(float u) { return {kAmplitud * std::sin(u * kFrecuencia), kMargenAbajo + u * kPaso}; }

// One marker: its base (the button), the glow of the current level behind
// the number, the padlock of a level ahead and the angel at its side,
// towards the middle of the screen.
NivelUI& ConstruirMarcador(Node& contenedor, ControladorNiveles& c, int i) {
    const Vec2 p = Camino(float(i));
    Node* n = contenedor.add_child("Nivel" + std::to_string(i));
    n->rect = Rect::at({0.5f, 0}, {0.5f, 0.5f}, p.x, p.y, kLadoMarcador, kLadoMarcador);
    auto& base = n->add<Image>(Sprite::named("img/nivel_bloqueado.svg"));
    n->add<Button>([&c, i] { c.OnBtnNivel(i); });
    auto& ui = n->add<NivelUI>();
    ui.imgBase = &base;
    ui.baseAlcanzado = Sprite::named("img/nivel_alcanzado.svg");
    ui.baseBloqueado = Sprite::named("img/nivel_bloqueado.svg");
    ui.numeroAlcanzado = estilo::kIndigo;
    ui.numeroBloqueado = estilo::kTintaSuave;

    ui.seleccion = estilo::Dibujo(*n, "Seleccion", "img/nivel_seleccion.svg", Rect::centered(0, 0, 330, 330));

    Node* num = estilo::Etiqueta(*n, "TxtNumero", "", Rect::centered(0, 4, kLadoMarcador, 110), 76, estilo::kIndigo,
                                 HAlign::Center, true);
    num->get<Text>()->wrap = false;
    ui.txtNumero = num->get<Text>();

    ui.candado = estilo::Dibujo(*n, "Candado", "img/nivel_candado.svg", Rect::centered(62, -62, 84, 84));

    // The angel hovers beside the marker on the side of the screen's middle,
    // so it never leaves the narrowest canvas.
    const float lado = p.x > 0 ? -1.0f : 1.0f;
    Node* angel = n->add_child("Angel");
    angel->rect = Rect::centered(lado * 175, 70, 180, 240);
    angel->add<Armature>().resource = "AngelArmature";
    ui.imgAngel = angel;
    return ui;
}

// The road's dots, three between each pair of markers, drawn before the
// markers so these cover them; then the markers, each taking the dots that
// lead up to it.
void ConstruirCamino(Node& contenedor, ControladorNiveles& c) {
    Node* camino = contenedor.add_child("Camino");
    camino->rect = Rect::stretch();
    std::vector<std::vector<Image*>> tramos(kNumNiveles);
    for (int i = 1; i < kNumNiveles; ++i) {
        for (int k = 0; k < 3; ++k) {
            const Vec2 p = Camino(float(i - 1) + kPuntos[k]);
            const float lado = k == 1 ? 26 : 20;
            Node* punto = camino->add_child("Punto" + std::to_string(i) + "_" + std::to_string(k));
            punto->rect = Rect::at({0.5f, 0}, {0.5f, 0.5f}, p.x, p.y, lado, lado);
            auto& img = punto->add<Image>(kPuntoBloqueado, lado / 2);
            img.raycast_target = false;
            tramos[i].push_back(&img);
        }
    }
    for (int i = 0; i < kNumNiveles; ++i) {
        NivelUI& ui = ConstruirMarcador(contenedor, c, i);
        ui.camino = tramos[i];
        ui.caminoAlcanzado = kPuntoAlcanzado;
        ui.caminoBloqueado = kPuntoBloqueado;
        c.niveles.push_back(&ui);
    }
    // The top of the road.
    const Vec2 cima = Camino(float(kNumNiveles - 1));
    estilo::Dibujo(contenedor, "Cima", "img/icon_estrella.svg",
                   Rect::at({0.5f, 0}, {0.5f, 0.5f}, cima.x * 0.4f, cima.y + 250, 120, 120));
}

// The level pop-up: the standard dialog with its feather row, and the
// padlock crowning the card for a level still ahead.
void ConstruirPopUp(Node& raiz, ControladorNiveles& c) {
    Node* dialogo = ConstruirMensajePopUp(raiz, "MensajeNivel", true);
    c.mensaje = dialogo->get<MensajePopUp>();
    c.txtNumPlumas = c.mensaje->numPlumas;
    Node* tarjeta = dialogo->find("PopUp");
    Node* insignia = tarjeta->add_child("Candado");
    insignia->rect = Rect::at({0.5f, 1}, {0.5f, 0.5f}, 0, 30, 136, 136);
    auto& fondo = insignia->add<Image>(Sprite::named("img/nivel_candado.svg"));
    fondo.raycast_target = false;
    c.candado = &fondo;
}

}  // namespace

void ConstruirNiveles(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    auto& c = raiz.add<ControladorNiveles>();

    estilo::BotonRegresar(raiz, [&c] { c.OnBtnRegresar(); });
    estilo::Etiqueta(raiz, "Titulo", "Niveles", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -64, 560, 124), 72, estilo::kTinta,
                     HAlign::Center, true)
        ->get<Text>()
        ->wrap = false;
    estilo::Etiqueta(raiz, "Subtitulo", "Toca un nivel para ver su recompensa",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -204, 820, 70), 42, estilo::kTintaSuave);

    // The road scrolls under the header; the transparent viewport takes the
    // drags that start between the markers.
    Node* scroll = raiz.add_child("Scroll");
    scroll->rect = Rect::stretch();
    scroll->rect.anchored_position = {0, -kAltoCabecera * 0.5f};
    scroll->rect.size_delta = {0, -kAltoCabecera};
    scroll->add<Image>(Color{0, 0, 0, 0});
    auto& vista = scroll->add<ScrollView>();
    // Half the way between two markers per notch.
    vista.wheel_step = kPaso / 2;

    Node* contenedor = scroll->add_child("Contenedor");
    contenedor->rect.anchor_min = {0, 1};
    contenedor->rect.anchor_max = {1, 1};
    contenedor->rect.pivot = {0.5f, 1};
    contenedor->rect.size_delta = {0, kMargenAbajo + (kNumNiveles - 1) * kPaso + kMargenArriba};
    vista.content = contenedor;
    c.scroll = &vista;
    ConstruirCamino(*contenedor, c);

    ConstruirPopUp(raiz, c);
}
