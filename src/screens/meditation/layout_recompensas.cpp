/*
 * Builds the two reward windows as trees of nodes, each ending up inactive under the screen root.
 * Both go through the same steps: Ventana makes the window and its veil, Tarjeta adds the card,
 * and the builder then lays texts on the card and buttons on the window beneath it. The nodes,
 * images, groups and texts that change later are stored in the controller's fields, so those
 * fields are usable only after the builder has run. Button callbacks hold the controller by
 * reference, so it must outlive the windows.
 */
#include "screens/meditation/layout_recompensas.h"

#include <string>

#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

// Shared by both cards. The widest texts are 710, which leaves (790 - 710) / 2 = 40 clear on each
// side.
constexpr float kAnchoTarjeta = 790;

// The window: a veil over the whole screen, its colour animated by the
// controller from clear to half black.
Node* Ventana(Node& raiz, const std::string& nombre, Image*& fondo) {
    Node* ventana = raiz.add_child(nombre);
    ventana->rect = Rect::stretch();
    Node* velo = ventana->add_child("Fondo");
    velo->rect = Rect::stretch();
    // The veil is the window's first child, beneath the card and buttons added later. Its Image
    // goes back through `fondo`, a reference to the caller's pointer, so the controller's own
    // field is set here.
    fondo = &velo->add<Image>(Color{0, 0, 0, 0.5f});
    return ventana;
}

// The card that springs in: a golden rim around the night-blue panel and a
// soft halo behind the icon at its top.
Node* Tarjeta(Node& ventana, float y, float alto, const std::string& icono, Group*& grupo) {
    Node* tarjeta = ventana.add_child("PopUp");
    tarjeta->rect = Rect::centered(0, y, kAnchoTarjeta, alto);
    tarjeta->add<Image>(Color::rgb(0xF3C969, 0.45f), 56);
    // The group sits on the card's root, so it takes in the rim, the panel, the halo and the
    // texts, but not the buttons, which are children of the window.
    grupo = &tarjeta->add<Group>();

    Node* panel = tarjeta->add_child("Panel");
    panel->rect = Rect::stretch();
    // Stretched and 8 smaller each way, the panel leaves a rim 4 wide on every side. Its corner
    // radius is smaller by the same 4 (56 - 4 = 52), which keeps the rim even round the corners.
    panel->rect.size_delta = {-8, -8};
    panel->add<Image>(estilo::kIndigo, 52);

    Node* halo = tarjeta->add_child("Halo");
    // Halo and icon share a centre 190 below the card's top: 50 + 280 / 2 and 90 + 200 / 2. Move
    // one and the other has to follow.
    halo->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -50, 280, 280);
    halo->add<Image>(Color::rgb(0xF3C969, 0.12f), 140).raycast_target = false;

    estilo::Dibujo(*tarjeta, "Icono", icono, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -90, 200, 200));
    return tarjeta;
}

// `y` is measured from the card's top edge, so it is negative; the texts around it use the same
// measure.
void Separador(Node& tarjeta, float y) {
    Node* raya = tarjeta.add_child("Separador");
    raya->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, y, 160, 6);
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;
}

}  // namespace

void ConstruirVentanaLevelUp(Node& raiz, ControladorMeditaciones& c) {
    Node* ventana = Ventana(raiz, "VentanaLevelUp", c.fondoMensaje);
    c.ventanaMensaje = ventana;

    // The button below is placed from these two, so it follows the card: the card's bottom is at
    // 110 - 450 = -340, the button's centre at -490 and its top at -420, a gap of 80.
    constexpr float kY = 110, kAlto = 900;
    Node* tarjeta = Tarjeta(*ventana, kY, kAlto, "img/icon_estrella.svg", c.popUpGroup);
    c.popUp = tarjeta;

    Node* t =
        estilo::Etiqueta(*tarjeta, "Titulo", "¡Nivel ∆ alcanzado!", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -330, 710, 110),
                         72, estilo::kOro, HAlign::Center, true);
    c.tituloPopUp = t->get<Text>();
    Separador(*tarjeta, -455);
    estilo::Etiqueta(*tarjeta, "Mensaje",
                     "Tu constancia da fruto. Tu ángel te regala:", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -485, 700, 130),
                     46, estilo::kTintaSuave);

    // The row is 380 wide: the icon takes 140, a gap 20 and the amount the remaining 220, starting
    // at 160.
    Node* fila = tarjeta->add_child("Plumas");
    fila->rect = Rect::at({0.5f, 0}, {0.5f, 0}, 0, 80, 380, 150);
    estilo::Dibujo(*fila, "Icono", "img/icon_pluma.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, 140, 140));
    Node* cant = estilo::Etiqueta(*fila, "TxtCantidadPlumas", "", Rect::at({0, 0.5f}, {0, 0.5f}, 160, 0, 220, 140), 100,
                                  estilo::kOro, HAlign::Left, true);
    // Keeps the amount on one line, however many digits it has.
    cant->get<Text>()->wrap = false;
    c.txtCantidadPlumas = cant->get<Text>();
    // Stands just above the feathers: their row ends at 80 + 150 = 230 from the card's bottom, and
    // this text starts at 250.
    c.txtExperienciaLevelUp = estilo::Etiqueta(*tarjeta, "TxtExperiencia", "", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 250, 700, 70),
                                               44, estilo::kOro, HAlign::Center, true)
                                  ->get<Text>();

    estilo::Boton(*ventana, "BtnCerrar", "Continuar", Rect::centered(0, kY - kAlto / 2 - 150, 520, 140),
                  [&c] { c.OcultarPopUpLevelUp(); })
        ->get<Button>()->shortcuts = {Key::Back};

    // Hidden from the start, so it never shows for a frame before its set-up.
    ventana->set_active(false);
}

void ConstruirVentanaRecompensaDiaria(Node& raiz, ControladorMeditaciones& c) {
    Node* ventana = Ventana(raiz, "VentanaRecompensaDiaria", c.fondoRecompenza);
    c.ventanaRecompensaDiaria = ventana;

    constexpr float kY = 170, kAlto = 820;
    Node* tarjeta = Tarjeta(*ventana, kY, kAlto, "img/icon_mensaje.svg", c.recompensaDiariaGroup);
    c.popUpRecompensaDiaria = tarjeta;

    estilo::Etiqueta(*tarjeta, "Titulo", "¡Tu primera meditación del día!",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -320, 710, 170), 64, estilo::kOro, HAlign::Center, true);
    Separador(*tarjeta, -505);
    estilo::Etiqueta(*tarjeta, "Descripcion",
                     "Tu ángel te ha dejado un mensaje angelical de regalo. Descúbrelo cuando quieras.",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -535, 700, 220), 46, estilo::kTintaSuave);
    c.txtExperienciaDiaria = estilo::Etiqueta(*tarjeta, "TxtExperiencia", "", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 40, 700, 70),
                                              44, estilo::kOro, HAlign::Center, true)
                                 ->get<Text>();

    // Same 80 gap under the card as in the level window: 170 - 410 - 150 = -390 for the first
    // button's centre. The second is 180 lower, at -570, which leaves 50 between them.
    float y = kY - kAlto / 2 - 150;
    estilo::Boton(
        *ventana, "BtnIrMensajes", "Leer mi mensaje", Rect::centered(0, y, 700, 140),
        [&c] { c.IrAlMensajeAngelical(); }, "img/icon_mensaje.svg");
    // The controller keeps no way to hide this window; closing it is the
    // layout's own business.
    estilo::Boton(
        *ventana, "BtnCerrar", "Más tarde", Rect::centered(0, y - 180, 420, 120),
        [ventana] { ventana->set_active(false); }, "", Color::rgb(0xFFFFFF, 0.16f))
        ->get<Button>()->shortcuts = {Key::Back};

    ventana->set_active(false);
}
