/*
 * Builds the node tree of the angelic message screen and wires it to its controller. The
 * controller goes onto the root first, since the helpers below write text and scroll pointers into
 * it and the buttons capture it by reference. Each view helper hands back its view, which ends up
 * in a controller field. The purchase, sphere and message views fill the same root and are all
 * left switched on here; the controller's start() picks the one to show. Texts built empty are
 * filled later, by the controller or by the sphere.
 */
#include "screens/messages/layout_mensaje_angelical.h"

#include <cmath>
#include <string>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/services.h"
#include "screens/messages/controlador_menu_mensaje.h"
#include "screens/messages/esfera_energia.h"
#include "ui/estilo.h"
#include "ui/indicador_scroll.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

namespace {

// The tint behind the feather balance and the turn counter, which have no rim of their own.
const Color kPanel = Color::rgb(0xFFFFFF, 0.10f);
const Color kBorde = Color::rgb(0xF3C969, 0.40f);
// Height of the sphere's centre over the screen's middle.
constexpr float kAlturaEsfera = 0;


// A night-blue card with a faint golden rim, like the app's dialogs.
Node* Tarjeta(Node& padre, const std::string& nombre, const Rect& rect) {
    // The rim is what shows of the outer image around the inner panel. The panel is 8 units
    // smaller in both directions, so 4 remain on each side, and its corner radius is smaller by
    // those same 4 (56 outside, 52 inside) to keep the rim even around the corners. The outer node
    // is the one returned, so callers place their content against the full card size, next to
    // "Panel" and not inside it.
    Node* borde = padre.add_child(nombre);
    borde->rect = rect;
    borde->add<Image>(kBorde, 56).raycast_target = false;
    Node* panel = borde->add_child("Panel");
    panel->rect = Rect::stretch();
    panel->rect.size_delta = {-8, -8};
    panel->add<Image>(Color::rgb(0x2A2360, 0.94f), 52).raycast_target = false;
    return borde;
}

void Separador(Node& padre, float y) {
    Node* raya = padre.add_child("Separador");
    // Hung from the parent's top edge, so y is negative to go down. A radius of 3 on a height of 6
    // rounds the ends fully.
    raya->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, y, 160, 6);
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;
}

// The balance, top right: a feather and the number.
void ConstruirPlumas(Node& raiz, ControladorMenuMensaje& c) {
    Node* plumas = raiz.add_child("Plumas");
    // Anchored and pivoted at the top right corner, so the offsets are margins from the screen's
    // edges. The radius of 62 is half the height, which makes the panel a pill.
    plumas->rect = Rect::at({1, 1}, {1, 1}, -50, -78, 280, 124);
    plumas->add<Image>(kPanel, 62).raycast_target = false;
    estilo::Dibujo(*plumas, "Icono", "img/icon_pluma.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 24, 0, 84, 84));
    // Empty until start() writes the balance; a purchase writes it again. Wrapping is off so that
    // a long number stays on one line.
    Node* n = estilo::Etiqueta(*plumas, "TextoPlumas", "", Rect::at({0, 0.5f}, {0, 0.5f}, 124, 0, 140, 100), 64,
                               estilo::kTinta, HAlign::Left, true);
    n->get<Text>()->wrap = false;
    c.textoPlumas = n->get<Text>();
}

// The purchase view: what a message is, its price and the buy button.
Node* ConstruirCompra(Node& raiz, ControladorMenuMensaje& c) {
    Node* compra = raiz.add_child("CompraMensaje");
    compra->rect = Rect::stretch();

    // Content hangs from the card's top edge while price and button stand on its bottom edge, so a
    // change of height moves the two groups apart or together. At 1080 they just meet: the
    // description ends 750 below the top, and the price row, whose upper edge is 330 above the
    // bottom, starts at 1080 - 330 = 750.
    Node* tarjeta = Tarjeta(*compra, "Tarjeta", Rect::centered(0, -60, 800, 1080));
    estilo::Dibujo(*tarjeta, "Halo", "img/esfera_resplandor.svg", Rect::at({0.5f, 1}, {0.5f, 0.5f}, 0, -230, 440, 440));
    estilo::Dibujo(*tarjeta, "Aura", "img/esfera_aura.svg", Rect::at({0.5f, 1}, {0.5f, 0.5f}, 0, -230, 300, 300));
    estilo::Dibujo(*tarjeta, "Esfera", "img/esfera_energia.svg", Rect::at({0.5f, 1}, {0.5f, 0.5f}, 0, -230, 300, 300));

    estilo::Etiqueta(*tarjeta, "Titulo", "Unas palabras para ti", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -420, 720, 100),
                     62, estilo::kOro, HAlign::Center, true);
    Separador(*tarjeta, -530);
    estilo::Etiqueta(*tarjeta, "Descripcion",
                     "Gira la esfera de energía y tu ángel te dejará un mensaje escrito para este momento.",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -560, 680, 190), 44, estilo::kTintaSuave);

    Node* precio = tarjeta->add_child("Precio");
    // The parts of the row fill its 420 units from the left: label 0 to 180, feather 190 to 280,
    // number 290 to 420.
    precio->rect = Rect::at({0.5f, 0}, {0.5f, 0}, 0, 230, 420, 100);
    estilo::Etiqueta(*precio, "Etiqueta", "Precio", Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, 180, 90), 44,
                     estilo::kTintaSuave, HAlign::Left)
        ->get<Text>()
        ->wrap = false;
    estilo::Dibujo(*precio, "Icono", "img/icon_pluma.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 190, 0, 90, 90));
    // Filled by start() from costoMensaje, so the price has a single source.
    Node* p = estilo::Etiqueta(*precio, "TextoPrecio", "", Rect::at({0, 0.5f}, {0, 0.5f}, 290, 0, 130, 100), 68,
                               estilo::kOro, HAlign::Left, true);
    p->get<Text>()->wrap = false;
    c.textoPrecio = p->get<Text>();

    estilo::Boton(*tarjeta, "BtnComprar", "Recibir mensaje", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 70, 640, 140),
                  [&c] { c.OnBtnComprarMensaje(); }, "img/icon_mensaje.svg");

    // A child of the view and not of the card, because it sits below it: the card ends at -60 -
    // 540 = -600 and this text starts at -640. It still hides together with the purchase view.
    estilo::Etiqueta(*compra, "Aviso", "Tu primera meditación de cada día te regala un mensaje.",
                     Rect::centered(0, -700, 760, 120), 40, estilo::kTintaSuave);
    return compra;
}

// The sphere view: its title, the sphere over a wide touch area, the turn
// counter and the button that gives one turn.
EsferaEnergia& ConstruirEsfera(Node& raiz, ControladorMenuMensaje& c) {
    Node* vista = raiz.add_child("Esfera");
    vista->rect = Rect::stretch();
    // The component sits on the view's own node because the controller shows and hides the sphere
    // through esferaMensaje->node(): title, counter and button must go with it. The group on the
    // same node lets one alpha value fade them all together.
    auto& esfera = vista->add<EsferaEnergia>();
    esfera.controlador = &c;
    esfera.canvasGroup = &vista->add<Group>();

    // start() replaces the "∆" with the controller's giros, giving "Gira la esfera 7 veces" for 7.
    // A new wording has to keep that mark, or the number is not shown.
    Node* titulo = estilo::Etiqueta(*vista, "TituloEsfera", "Gira la esfera ∆ veces", Rect::centered(0, 560, 800, 100),
                                    66, estilo::kOro, HAlign::Center, true);
    c.tituloEsfera = titulo->get<Text>();
    estilo::Etiqueta(*vista, "Subtitulo", "Desliza el dedo a su alrededor para cargarla de luz",
                     Rect::centered(0, 470, 800, 80), 40, estilo::kTintaSuave);

    // Presses anywhere around the sphere start a drag; the area itself is
    // not drawn.
    Node* area = vista->add_child("AreaToque");
    // Centred like the sphere and 130 units wider on each side (430 against 300), so a finger can
    // circle outside the picture. The drag angle is measured around the sphere's centre, so both
    // must move together; kAlturaEsfera sees to that.
    area->rect = Rect::centered(0, kAlturaEsfera, 860, 860);
    area->add<Image>(Color{0, 0, 0, 0});

    estilo::Dibujo(*vista, "Resplandor", "img/esfera_resplandor.svg", Rect::centered(0, kAlturaEsfera, 900, 900));
    // The sphere's aura is round and needs no turning: it stays still with
    // the glow under it, so the picture that turns is the sphere alone.
    estilo::Dibujo(*vista, "Aura", "img/esfera_aura.svg", Rect::centered(0, kAlturaEsfera, 600, 600));
    Node* bola = estilo::Dibujo(*vista, "Bola", "img/esfera_energia.svg", Rect::centered(0, kAlturaEsfera, 600, 600));
    // This node's rotation shows the winding, and its canvas position is the centre the finger's
    // angle is taken from.
    esfera.esfera = bola;
    // A child of the sphere, so the sparks turn with it during a drag; their own rotation is added
    // after the finger lets go.
    esfera.destellos = estilo::Dibujo(*bola, "Destellos", "img/esfera_destellos.svg", Rect::centered(0, 0, 780, 780));

    Node* contador = vista->add_child("Contador");
    contador->rect = Rect::centered(0, kAlturaEsfera - 450, 260, 120);
    contador->add<Image>(kPanel, 60).raycast_target = false;
    // Written by the sphere as turns done over turns needed, such as "0/7" when a cycle starts.
    Node* vueltas = estilo::Etiqueta(*contador, "TextoVueltas", "", Rect::stretch(), 64, estilo::kTinta,
                                     HAlign::Center, true);
    vueltas->get<Text>()->wrap = false;
    esfera.textoVueltas = vueltas->get<Text>();

    estilo::Boton(*vista, "BtnEsfera", "Girar", Rect::centered(0, kAlturaEsfera - 640, 440, 140), [&esfera] { esfera.OnBtnEsfera(); },
                  "img/icon_giro.svg");
    return esfera;
}

// The message card: a title, the scrolling text and the close button.
Node* ConstruirVistaMensaje(Node& raiz, ControladorMenuMensaje& c) {
    Node* vista = raiz.add_child("VistaMensaje");
    vista->rect = Rect::stretch();

    Node* tarjeta = Tarjeta(*vista, "Tarjeta", Rect::centered(0, -70, 820, 1280));
    estilo::Dibujo(*tarjeta, "Icono", "img/icon_pluma.svg", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -50, 110, 110));
    estilo::Etiqueta(*tarjeta, "Titulo", "Tu ángel te dice", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -170, 720, 90), 58,
                     estilo::kOro, HAlign::Center, true);
    Separador(*tarjeta, -270);

    Node* scroll = tarjeta->add_child("Scroll");
    // The window spans 300 to 1000 below the card's top. The close button's upper edge is 180
    // above the bottom, or 1100 below the top, which leaves 100 units between them.
    scroll->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -300, 720, ControladorMenuMensaje::kAltoCorto);
    // Transparent, so drags that start between the lines still scroll.
    scroll->add<Image>(Color{0, 0, 0, 0});
    auto& vistaScroll = scroll->add<ScrollView>();
    // Only a starting value: MostrarMensaje() turns scrolling on or off for each text by its
    // length.
    vistaScroll.vertical = false;
    Node* contenido = scroll->add_child("Contenido");
    // Pinned to the top edge across the full width, with the pivot there too. When
    // MostrarMensaje() changes the height from 700 to 1500 the content grows downwards only, and
    // an anchored y of 0 means the start of the text.
    contenido->rect.anchor_min = {0, 1};
    contenido->rect.anchor_max = {1, 1};
    contenido->rect.pivot = {0.5f, 1};
    contenido->rect.size_delta = {0, ControladorMenuMensaje::kAltoCorto};
    vistaScroll.content = contenido;
    c.scrollView = &vistaScroll;

    Node* texto = contenido->add_child("Mensaje");
    // Stretched over the content, so it follows the height set for each message, with margins of
    // 16 at the sides and 24 above and below. The text colour starts at alpha 0 because
    // MostrarMensaje() fades it in.
    texto->rect = Rect::stretch();
    texto->rect.size_delta = {-32, -48};
    // Small enough that a text just under the scrolling length still fits
    // the unscrolled card.
    auto& t = texto->add<Text>("", 44, Color{1, 1, 1, 0}, HAlign::Left);
    t.line_spacing = 1.25f;
    c.mensaje = &t;

    // Fades at the view's edges over the text that scrolls past them.
    auto& indicador = scroll->add<IndicadorScroll>();
    indicador.scroll = &vistaScroll;
    // Both fades are children of the scroll node and not of its content, so they stay put while
    // the text moves.
    for (bool abajo : {true, false}) {
        Node* d = scroll->add_child(abajo ? "DesvanecidoAbajo" : "DesvanecidoArriba");
        d->rect = Rect::at({0.5f, abajo ? 0.0f : 1.0f}, {0.5f, 0}, 0, 0, 720, 140);
        // The picture is made for the bottom edge. At the top its pivot, the middle of its lower
        // side, lies on the upper edge, so half a turn around it swings the fade down into the
        // view.
        if (!abajo) d->rect.rotation.z = 180;
        d->add<Image>(Sprite::named("img/desvanecido_tarjeta.svg")).raycast_target = false;
        d->set_active(false);
        (abajo ? indicador.abajo : indicador.arriba) = d;
    }


    // The Back key does the same as a tap here: it closes the message and returns to the purchase
    // view.
    estilo::Boton(*tarjeta, "BtnCerrar", "Cerrar", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 55, 440, 125),
                  [&c] { c.OnBtnCerrar(); }, "img/icon_close.svg")
        ->get<Button>()
        ->shortcuts = {Key::Back};
    return vista;
}

// The sync indicator: a small pill at the bottom that lets every press
// through, since the screen works with whichever list it has.
Node* ConstruirLoader(Node& raiz) {
    Node* loader = raiz.add_child("VistaLoader");
    loader->rect = Rect::at({0.5f, 0}, {0.5f, 0}, 0, 70, 600, 110);
    loader->add<Group>().blocks_input = false;
    loader->add<Image>(Color::rgb(0x151233, 0.85f), 55).raycast_target = false;

    // The ring is placed by its centre and covers 35 to 105, clear of the text that starts at 130.
    estilo::AnilloCarga(*loader, Rect::at({0, 0.5f}, {0.5f, 0.5f}, 70, 0, 70, 70), 28, 13);
    Node* texto = estilo::Etiqueta(*loader, "Texto", "Recibiendo mensajes…",
                                   Rect::at({0, 0.5f}, {0, 0.5f}, 130, 0, 450, 90), 40, estilo::kTintaSuave,
                                   HAlign::Left);
    texto->get<Text>()->wrap = false;
    return loader;
}

}  // namespace

void ConstruirMensajeAngelical(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    // Must exist before the helpers run, since they take it by reference.
    auto& c = raiz.add<ControladorMenuMensaje>();

    estilo::BotonRegresar(raiz, [&c] { c.OnBtnRegresar(); }, true);
    ConstruirPlumas(raiz, c);
    estilo::Etiqueta(raiz, "Titulo", "Mensaje angelical", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -240, 800, 110), 76,
                     estilo::kTinta, HAlign::Center, true);

    c.compraMensaje = ConstruirCompra(raiz, c);
    c.esferaMensaje = &ConstruirEsfera(raiz, c);
    c.vistaMensaje = ConstruirVistaMensaje(raiz, c);
    c.vistaLoader = ConstruirLoader(raiz);

    Node* dialogo = ConstruirMensajePopUp(raiz, "PopUpNoPlumas", false, "Entendido");
    auto* popUp = dialogo->get<MensajePopUp>();
    popUp->titulo->content = "¡Te faltan plumas!";
    // The price is read once, while the screen is built: with the default of 10 it reads "Un
    // mensaje cuesta 10 plumas". A costoMensaje changed afterwards would reach the price label in
    // start() but not this sentence.
    popUp->descripcion->content = "Un mensaje cuesta " + std::to_string(c.costoMensaje) +
                                  " plumas. Medita para ganar más: cada nivel que alcanzas te regala plumas, y tu "
                                  "primera meditación de cada día, un mensaje.";
    // Shown when the balance is below the cost: 9 feathers against 10 open it, while exactly 10
    // buy the message and leave 0.
    c.popUpNoPlumas = popUp;
}
