/*
 * Builds the first-run screen's node tree under raiz and gives the controller the pointers and
 * button handlers it works with. The controller is added before the panels because their builders
 * fill its fields and their lambdas keep a reference to it, so it must live as long as the buttons
 * do. Build order is also stacking order: background, panels, skip button, reward window, then the
 * dialogs. The tutorial panel has its own component, Tutorial, which is wired here to the scroll
 * view, the page strip and the pager.
 */
#include "screens/account/layout_registro_tutorial.h"

#include "platform/apple_sign_in.h"
#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "screens/account/controlador_registro_tutorial.h"
#include "screens/account/tutorial.h"
#include "ui/estilo.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/layout_navegador.h"
#include "ui/mensaje_pop_up.h"
#include "ui/pager.h"

using namespace platform;

namespace {

const Color kAzulSocial = Color::rgb(0x3B5AA8);
// White at a tenth of full opacity, so the background shows through the cards.
const Color kTarjeta = Color::rgb(0xFFFFFF, 0.10f);

struct Pagina {
    const char* icono;
    const char* titulo;
    const char* texto;
};

// What a newcomer needs to know, one idea per page.
const Pagina kPaginas[] = {
    {"img/icon_meditar.svg", "Medita con tu ángel",
     "Elige un tema y escucha sus meditaciones guiadas. Descarga el audio una vez y medita cuando quieras, "
     "también sin conexión."},
    {"img/icon_pluma.svg", "Gana plumas y sube de nivel",
     "Cada meditación completada te da experiencia: 100 puntos la primera vez y 30 al repetirla. Cada nivel "
     "nuevo te regala plumas."},
    {"img/icon_mensaje.svg", "Mensajes angelicales",
     "Con tus plumas recibes un mensaje de tu ángel: gira la esfera de energía con el dedo hasta revelarlo. "
     "La primera meditación de cada día te regala uno."},
    {"img/icon_campana.svg", "Recordatorios",
     "En Opciones eliges los días y la hora, y tu ángel te avisará cuando sea momento de meditar."},
    {"img/icon_compartir.svg", "Comparte y conecta",
     "Conéctate con Facebook para ver tu perfil, invita a tus amigos y comparte la app una vez al día para "
     "ganar plumas extra."},
};

// Offsets count from the centre with y upwards: the logo at 470 is on top and the buttons at -170
// and -340 are below. Buttons are 140 high and 170 apart, which leaves a gap of 30.
void ConstruirRegistro(Node& raiz, ControladorRegistroTutorial& c) {
    Node* registro = raiz.add_child("Registro");
    registro->rect = Rect::stretch();
    c.registro = registro;

    estilo::Dibujo(*registro, "Logo", "img/logo.svg", Rect::centered(0, 470, 380, 380));
    estilo::Etiqueta(*registro, "Bienvenida", "Bienvenido a Velunora", Rect::centered(0, 200, 860, 110), 72,
                     estilo::kTinta, HAlign::Center, true);
    estilo::Etiqueta(*registro, "Texto",
                     "Conéctate para guardar tu perfil, recibir 10 plumas de bienvenida y meditar junto a tus "
                     "amigos.",
                     Rect::centered(0, 40, 820, 200), 44, estilo::kTintaSuave);

    estilo::Boton(*registro, "BtnFacebook", "Entrar con Facebook", Rect::centered(0, -170, 800, 140),
                  [&c] { c.OnBtnFacebook(); }, "img/icon_red_social.svg", kAzulSocial);
    // Has the same rectangle as BtnOtroMomento below. That works because the controller's awake()
    // hides this one; to show both, one of them must move.
    c.btnLoginApple = estilo::Boton(*registro, "BtnApple", "Continuar con Apple", Rect::centered(0, -340, 800, 140),
                                    [&c] { c.OnBtnApple(); }, "", Color::rgb(0x111111));
    estilo::Boton(*registro, "BtnOtroMomento", "En otro momento", Rect::centered(0, -340, 800, 140),
                  [&c] { c.OnBtnOtroMomento(); }, "", Color::rgb(0xFFFFFF, 0.16f));
}

void ConstruirTutorial(Node& raiz) {
    Node* tutorial = raiz.add_child("Tutorial");
    tutorial->rect = Rect::stretch();
    auto& t = tutorial->add<Tutorial>();

    Node* vista = tutorial->add_child("Paginas");
    // The viewport is exactly as wide as the step between pages, so a strip at rest on a page
    // boundary frames a single page.
    vista->rect = Rect::centered(0, 110, Tutorial::kAnchoPagina, 1180);
    vista->add<Image>(Color::rgb(0, 0)).raycast_target = true;  // takes the drag anywhere on the page
    auto& scroll = vista->add<ScrollView>();
    scroll.horizontal = true;
    scroll.vertical = false;
    // The wheel turns whole pages (Tutorial), never half of one.
    scroll.wheel_step = 0;
    t.scrollView = &scroll;

    Node* contenido = vista->add_child("Contenido");
    contenido->rect = Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, Tutorial::kAnchoPagina * 5, 1180);
    scroll.content = contenido;
    t.content = contenido;
    // The count of 5 is repeated in the strip's width, this loop and the pager below, and must
    // match kPaginas. With an entry added there, the new page would not appear; with one removed,
    // this loop would read past the end of the array.
    for (int i = 0; i < 5; ++i) {
        const Pagina& p = kPaginas[i];
        Node* pagina = contenido->add_child("Pagina" + std::to_string(i + 1));
        // Page i starts i page widths from the strip's left edge: i = 2 starts at two widths, and
        // i = 4 ends at five, exactly the strip's right edge.
        pagina->rect = Rect::at({0, 0.5f}, {0, 0.5f}, Tutorial::kAnchoPagina * float(i), 0, Tutorial::kAnchoPagina, 1180);
        Node* tarjeta = pagina->add_child("Tarjeta");
        tarjeta->rect = Rect::stretch();
        // The card is 40 narrower than its page, so neighbouring cards stay 40 apart while the
        // strip moves.
        tarjeta->rect.size_delta = {-40, 0};
        // Cards and rings do not take the pointer, so a drag begun on one of them still reaches
        // the viewport's transparent image.
        tarjeta->add<Image>(kTarjeta, 56).raycast_target = false;
        Node* aro = tarjeta->add_child("Aro");
        // Distances run down from the card's top edge: the ring covers 90 to 430, the title 470 to
        // 620 and the text 660 to 1100, inside the page height of 1180.
        aro->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -90, 340, 340);
        aro->add<Image>(Color::rgb(0x5B4FB3, 0.75f), 170).raycast_target = false;
        estilo::Dibujo(*aro, "Icono", p.icono, Rect::centered(0, 0, 210, 210));
        estilo::Etiqueta(*tarjeta, "Titulo", p.titulo, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -470, 720, 150), 58,
                         estilo::kOro, HAlign::Center, true);
        Node* texto = estilo::Etiqueta(*tarjeta, "Texto", p.texto, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -660, 700, 440),
                                       46, estilo::kTinta);
        // The texts differ in length; aligned to the top, they begin at the same height on each
        // page.
        texto->get<Text>()->valign = VAlign::Top;
    }

    // The scroll view only reports where a drag begins and ends; Tutorial acts on it. It sits on
    // an ancestor node of the view, so the captured reference fits the view's lifetime.
    scroll.on_begin_drag_listener = [&t](const PointerEvent&) { t.OnDragStart(); };
    scroll.on_end_drag_listener = [&t](const PointerEvent&) { t.OnDragEnd(); };

    Node* marcas = tutorial->add_child("Pager");
    marcas->rect = Rect::centered(0, -560, 5 * 70, 60);
    auto& pager = marcas->add<Pager>();
    pager.activo = Sprite::named("img/pager_activo.svg");
    pager.inactivo = Sprite::named("img/pager_inactivo.svg");
    for (int i = 0; i < 5; ++i) {
        Node* m = marcas->add_child("Marca" + std::to_string(i + 1));
        // Marks are 60 wide in steps of 70, so 10 apart. The first starts at 5 and the last covers
        // 285 to 345 of the row's 350, leaving 5 free at either end.
        m->rect = Rect::at({0, 0.5f}, {0, 0.5f}, 5 + 70.0f * float(i), 0, 60, 60);
        auto& img = m->add<Image>(pager.inactivo);
        img.raycast_target = false;
        // Added in page order, so the marker's index equals the page's; all of them start with the
        // inactive sprite.
        pager.markers.push_back(&img);
    }
    t.pager = &pager;
}

void ConstruirVentanaMensaje(Node& raiz, ControladorRegistroTutorial& c) {
    Node* ventana = raiz.add_child("VentanaMensaje");
    ventana->rect = Rect::stretch();
    c.ventanaMensaje = ventana;
    // The group sits on the window's root, above both the backdrop and the box, which the
    // controller animates separately through fondoMensaje and popUp.
    c.popUpGroup = &ventana->add<Group>();

    Node* fondo = ventana->add_child("FondoMensaje");
    fondo->rect = Rect::stretch();
    c.fondoMensaje = &fondo->add<Image>(Color{0, 0, 0, 0.5f});  // takes the presses under the window

    Node* caja = ventana->add_child("PopUp");
    caja->rect = Rect::centered(0, 0, 860, 900);
    caja->add<Image>(Color::rgb(0xF3C969, 0.35f), 56);
    // The controller scales this node, so everything inside the box grows with it, while the
    // backdrop, a sibling, keeps covering the whole screen.
    c.popUp = caja;
    Node* panel = caja->add_child("Panel");
    panel->rect = Rect::stretch();
    // Taking 8 off the size leaves a 4 wide rim of the box on each side. The corner radius of 52
    // is the box's 56 less those 4, which keeps the rim even around the corners.
    panel->rect.size_delta = {-8, -8};
    panel->add<Image>(estilo::kIndigo, 52);

    estilo::Etiqueta(*caja, "Titulo", "¡Gracias por registrarte!", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -70, 780, 120),
                     62, estilo::kOro, HAlign::Center, true);
    estilo::Etiqueta(*caja, "Descripcion", "Te regalamos:", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -230, 760, 90), 48,
                     estilo::kTintaSuave);
    Node* fila = caja->add_child("Plumas");
    fila->rect = Rect::centered(0, -20, 330, 150);
    estilo::Dibujo(*fila, "Icono", "img/icon_pluma.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, 140, 140));
    // Fixed text, as is the promise of 10 in the registration panel: neither reads the amount
    // credited, so a change of the reward has to be repeated in both.
    estilo::Etiqueta(*fila, "NumPlumas", "10", Rect::at({0, 0.5f}, {0, 0.5f}, 160, 0, 170, 140), 96, estilo::kOro,
                     HAlign::Left, true);
    // The Back key acts as this button, so leaving the window by key opens the tutorial too.
    estilo::Boton(*caja, "BtnAceptar", "Aceptar", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 70, 480, 140),
                  [&c] { c.OnBtnAceptarRecompensa(); })
        ->get<Button>()
        ->shortcuts = {Key::Back};
}

}  // namespace

// Title at the top, the registration or the tutorial panel in the middle,
// skip at the bottom; the reward window and the error dialog lie over all.
void ConstruirRegistroTutorial(Node& raiz) {
    estilo::Fondo(raiz, "img/splash_bg.svg");
    auto& c = raiz.add<ControladorRegistroTutorial>();
    // Must be on the same node as the controller, because OnBtnApple looks it up there.
    auto& apple = raiz.add<AppleSignIn>();
    apple.on_login = [&c](const AppleSignInArgs& a) { c.OnLogin(a); };
    apple.on_error = [&c](const AppleSignInArgs& a) { c.OnError(a); };

    Node* titulo = estilo::Etiqueta(raiz, "Titulo", "Registro", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -90, 800, 130), 80,
                                    estilo::kTinta, HAlign::Center, true);
    c.titulo = titulo->get<Text>();

    ConstruirRegistro(raiz, c);
    ConstruirTutorial(raiz);
    // Found by the name given in ConstruirTutorial, so the two names must agree and the panel must
    // be built first. The controller uses this pointer without a null check.
    c.tutorial = raiz.find("Tutorial");

    estilo::Boton(raiz, "BtnSaltar", "Saltar", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 150, 560, 140),
                  [&c] { c.OnBtnSaltar(); });

    ConstruirVentanaMensaje(raiz, c);

    Node* error = ConstruirMensajePopUp(raiz, "MensajeError");
    c.mensajeError = error->get<MensajePopUp>();
    // Default wording for a sign-in tried without a connection; OnBtnFacebook shows the dialog
    // without passing any text.
    c.mensajeError->titulo->content = "Sin conexión";
    c.mensajeError->descripcion->content =
        "Necesitas conexión a internet para conectarte con Facebook. Inténtalo de nuevo más tarde.";

    c.mensajeNavegador = ConstruirMensajeNavegador(raiz);
    c.mensajeLogInRechazado = ConstruirMensajeLogInRechazado(raiz);
    // Built after the skip button and the reward window so that it lies over them while the
    // sign-in page is open; its button gives the sign-in up.
    c.esperaNavegador = ConstruirEsperaNavegador(raiz, [&c] { c.OnBtnCancelarLogIn(); });

    // Over everything: the store's troubles.
    c.mensajeAlmacen = ConstruirMensajePopUp(raiz, "MensajeAlmacen")->get<MensajePopUp>();
}
