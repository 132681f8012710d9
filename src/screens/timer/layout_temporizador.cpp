/*
 * Builds the timer screen's node tree and hands its controller pointers to the parts that change
 * later. ConstruirTemporizador adds the controller to the root first, because both panel builders
 * fill its fields and bind their buttons to its methods. From then on taps go to the controller,
 * and what it changes comes back through those pointers. The choices and the sitting are two
 * full-size panels over the same root, and the sitting starts inactive. Offsets from a top anchor
 * are negative going down; those from a bottom anchor are positive going up.
 */
#include "screens/timer/layout_temporizador.h"

#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/timer/controlador_temporizador.h"
#include "ui/estilo.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/mensaje_pop_up.h"
#include "ui/rueda.h"
#include "ui/scroll_infinito.h"

using namespace platform;

namespace {

const Color kTarjeta = Color::rgb(0xFFFFFF, 0.10f);
const Color kPista = Color::rgb(0x0B0920, 0.45f);
const Color kSecundario = Color::rgb(0xFFFFFF, 0.16f);
// The column everything lines up in fits the narrowest canvas (886 units).
constexpr float kAncho = 810;
constexpr float kPildora = 100;
// Three rows of 100 units on the wheel.
constexpr float kFilaRueda = 100;
// An odd count leaves one row exactly in the middle, which is the row the word "minutos" is lined
// up with.
constexpr int kVisiblesRueda = 3;

// A translucent card hanging from the top, with its heading.
Node* Tarjeta(Node& padre, const std::string& nombre, const std::string& titulo, float arriba, float alto) {
    Node* n = padre.add_child(nombre);
    // `arriba` is the card's top edge measured from the parent's top. The cards are stacked by
    // hand: the one at -320 is 570 high and ends at -890, and the next starts at -910, so a change
    // of height means moving those below it.
    n->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, arriba, kAncho, alto);
    n->add<Image>(kTarjeta, 44).raycast_target = false;
    estilo::Etiqueta(*n, "Titulo", titulo, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -24, kAncho - 60, 60), 40,
                     estilo::kTintaSuave, HAlign::Center, true)
        ->get<Text>()
        ->wrap = false;
    return n;
}

// A row of pills under a card's heading, one for each choice; the
// controller paints the chosen one.
std::vector<Image*> Pildoras(Node& tarjeta, const std::vector<std::pair<std::string, std::string>>& opciones,
                             const std::vector<std::function<void()>>& acciones) {
    constexpr float kHueco = 18;
    const float n = float(opciones.size());
    // The pills share the card's width less 20 units at each side. Two of them get (770 - 18) / 2
    // = 376 units each and sit at x -197 and 197; four get (770 - 54) / 4 = 179 and start at
    // -295.5, 197 apart.
    const float ancho = (kAncho - 40 - kHueco * (n - 1)) / n;
    std::vector<Image*> imagenes;
    for (std::size_t i = 0; i < opciones.size(); ++i) {
        const float x = -(kAncho - 40) / 2 + ancho / 2 + float(i) * (ancho + kHueco);
        // Choices and actions are paired by position, so `acciones` needs an entry for each of
        // `opciones`.
        Node* b = estilo::Boton(tarjeta, opciones[i].first, opciones[i].second,
                                Rect::at({0.5f, 1}, {0.5f, 1}, x, -100, ancho, kPildora), acciones[i], "", kSecundario);
        b->find("Texto")->get<Text>()->wrap = false;
        imagenes.push_back(b->get<Image>());
    }
    return imagenes;
}

std::vector<std::string> Minutos() {
    // Row 0 is 5 minutes and row 55 is 60, so a row is its minutes less kMinutosMinimos; whoever
    // reads or sets the wheel by row has to allow for that.
    std::vector<std::string> v;
    for (int m = SesionTemporizador::kMinutosMinimos; m <= SesionTemporizador::kMinutosMaximos; ++m)
        v.push_back(std::to_string(m));
    return v;
}

void ConstruirAjustes(Node& raiz, ControladorTemporizador& c) {
    Node* panel = raiz.add_child("PanelAjustes");
    panel->rect = Rect::stretch();
    c.panelAjustes = panel;
    estilo::Etiqueta(*panel, "Subtitulo", "Medita a tu aire, sin voz que te guíe",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -204, 800, 70), 42, estilo::kTintaSuave);

    // The length: with an end, on the wheel, or none.
    Node* duracion = Tarjeta(*panel, "Duracion", "Duración", -320, 570);
    c.botonesDuracion = Pildoras(*duracion, {{"BtnConTiempo", "Con tiempo"}, {"BtnSinLimite", "Sin límite"}},
                                 {[&c] { c.OnElegirDuracion(false); }, [&c] { c.OnElegirDuracion(true); }});
    // The wheel and its "minutos" label share this holder, so switching nodoRueda off hides both
    // at once. It stretches over the card, which keeps their offsets measured from the card's top.
    Node* rueda = duracion->add_child("Rueda");
    rueda->rect = Rect::stretch();
    c.nodoRueda = rueda;
    constexpr float kArribaRueda = -236;
    c.ruedaMinutos = &ConstruirRueda(*rueda, "Minutos",
                                     Rect::at({0.5f, 1}, {0.5f, 1}, -70, kArribaRueda, 220, kFilaRueda * kVisiblesRueda),
                                     kVisiblesRueda, Minutos(), 0);
    // The middle of the wheel: -236 - 300 / 2 = -386. The label and the text for a sitting with no
    // end are placed by their own centres at this height, so they stay level with the middle row
    // if the wheel is moved.
    const float centro = kArribaRueda - kFilaRueda * kVisiblesRueda / 2;
    estilo::Etiqueta(*rueda, "EtiquetaMinutos", "minutos", Rect::at({0.5f, 1}, {0.5f, 0.5f}, 130, centro, 180, 60),
                     40, estilo::kTintaSuave, HAlign::Left)
        ->get<Text>()
        ->wrap = false;
    Node* sinFinal = estilo::Etiqueta(*duracion, "TxtSinLimite", "Hasta que tú decidas terminar",
                                      Rect::at({0.5f, 1}, {0.5f, 0.5f}, 0, centro, kAncho - 80, 140), 44, estilo::kTinta);
    // The wheel is what shows at first. The controller gets the whole node rather than its Text,
    // since this is switched on and off and its words stay the same.
    sinFinal->set_active(false);
    c.txtSinLimite = sinFinal;

    Node* sonido = Tarjeta(*panel, "Sonido", "Sonido", -910, 230);
    c.botonesSonido = Pildoras(*sonido, {{"BtnSilencio", "En silencio"}, {"BtnAmbiente", "Ambiente"}},
                               {[&c] { c.OnElegirSonido(false); }, [&c] { c.OnElegirSonido(true); }});

    Node* intervalo = Tarjeta(*panel, "Intervalo", "Campana de intervalo", -1160, 230);
    // "No" comes first and stands for 0 minutes, so pill 0 is no bells and pills 1 to 3 are 5, 10
    // and 15. A new value in kIntervalos gets its pill here and the row narrows to fit.
    std::vector<std::pair<std::string, std::string>> opciones{{"BtnSinIntervalo", "No"}};
    std::vector<std::function<void()>> acciones{[&c] { c.OnElegirIntervalo(0); }};
    for (int m : SesionTemporizador::kIntervalos) {
        opciones.push_back({"BtnIntervalo" + std::to_string(m), std::to_string(m) + " min"});
        // `m` is copied because the loop variable is gone by the time the pill is pressed; `c` can
        // be a reference because the controller lives on the root.
        acciones.push_back([&c, m] { c.OnElegirIntervalo(m); });
    }
    c.botonesIntervalo = Pildoras(*intervalo, opciones, acciones);

    Node* exp = estilo::Etiqueta(*panel, "TxtExperiencia", "", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 310, kAncho, 120), 40,
                                 estilo::kOro, HAlign::Center, true);
    c.txtExperiencia = exp->get<Text>();
    estilo::Boton(*panel, "BtnEmpezar", "Empezar", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 140, 560, 140),
                  [&c] { c.OnBtnEmpezar(); });
}

void ConstruirSesion(Node& raiz, ControladorTemporizador& c) {
    Node* panel = raiz.add_child("PanelSesion");
    panel->rect = Rect::stretch();
    panel->set_active(false);
    c.panelSesion = panel;

    // The clock in the middle of the screen, under the lotus of the
    // meditations.
    estilo::Dibujo(*panel, "Loto", "img/icon_meditar.svg", Rect::centered(0, 470, 190, 190));
    Node* estado = estilo::Etiqueta(*panel, "TxtEstado", "", Rect::centered(0, 320, kAncho, 70), 46,
                                    estilo::kTintaSuave);
    estado->get<Text>()->wrap = false;
    c.txtEstado = estado->get<Text>();
    Node* tiempo = estilo::Etiqueta(*panel, "TxtTiempo", "", Rect::centered(0, 140, kAncho, 260), 210, estilo::kTinta,
                                    HAlign::Center, true);
    tiempo->get<Text>()->wrap = false;
    c.txtTiempo = tiempo->get<Text>();

    Node* barra = panel->add_child("Barra");
    barra->rect = Rect::centered(0, -40, 560, 28);
    barra->add<Image>(kPista, 14).raycast_target = false;
    Node* relleno = barra->add_child("Progreso");
    // The fill covers the whole track, and what shows of it is set by fill_amount, from 0 for
    // nothing to 1 for the full bar. The controller moves that number and leaves the node's size
    // alone; nodoBarra takes track and fill together.
    relleno->rect = Rect::stretch();
    auto& img = relleno->add<Image>(estilo::kOro, 14);
    img.raycast_target = false;
    img.fill_amount = 0;
    c.barraProgreso = &img;
    c.nodoBarra = barra;

    Node* detalle = estilo::Etiqueta(*panel, "TxtDetalle", "", Rect::centered(0, -180, kAncho, 130), 38,
                                     estilo::kTintaSuave);
    c.txtDetalle = detalle->get<Text>();

    // Two buttons 360 wide centred at -200 and 200 leave 40 units between them. The label is kept
    // in txtPausa because its wording depends on whether the sitting is running.
    Node* pausa = estilo::Boton(*panel, "BtnPausa", "Pausar", Rect::at({0.5f, 0}, {0.5f, 0}, -200, 160, 360, 140),
                                [&c] { c.OnBtnPausa(); }, "", kSecundario);
    c.txtPausa = pausa->find("Texto")->get<Text>();
    estilo::Boton(*panel, "BtnTerminar", "Terminar", Rect::at({0.5f, 0}, {0.5f, 0}, 200, 160, 360, 140),
                  [&c] { c.OnBtnTerminar(); });
}

}  // namespace

// The choices fill the screen under the title; once it starts they give
// way to the clock, with the pause and the end at the bottom. The summary
// pops up over either.
void ConstruirTemporizador(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    auto& c = raiz.add<ControladorTemporizador>();
    estilo::BotonRegresar(raiz, [&c] { c.OnBtnRegresar(); });
    estilo::Etiqueta(raiz, "Titulo", ControladorTemporizador::kTitulo, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -64, 560, 124),
                     72, estilo::kTinta, HAlign::Center, true)
        ->get<Text>()
        ->wrap = false;
    ConstruirAjustes(raiz, c);
    ConstruirSesion(raiz, c);
    c.popUpFin = ConstruirMensajePopUp(raiz, "PopUpFin")->get<MensajePopUp>();
}
