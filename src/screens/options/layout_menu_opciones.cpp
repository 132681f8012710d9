#include "screens/options/layout_menu_opciones.h"

#include <functional>
#include <string>

#include "platform/engine/button.h"
#include "platform/engine/grid_layout.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "screens/options/controlador_opciones.h"
#include "screens/options/layout_acerca_de.h"
#include "screens/options/layout_cuenta_opciones.h"
#include "screens/options/layout_descargas.h"
#include "screens/options/layout_opciones_instalacion.h"
#include "screens/options/opcion_rachas.h"
#include "screens/reminders/layout_recordatorio.h"
#include "ui/estilo.h"
#include "ui/indicador_scroll.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/layout_navegador.h"
#include "ui/layout_slider_opciones.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

namespace {

const Color kFila = Color::rgb(0xFFFFFF, 0.10f);
constexpr float kAncho = 810;
constexpr float kAltoFila = 150;
// Used for both the list's offset and the windows' area, so changing it moves the two together.
constexpr float kAltoCabecera = 250;

// A row of the settings list: its icon and name on the left. A row that
// opens something is a button with a chevron on the right.
Node* FilaOpciones(Node& lista, const std::string& nombre, const std::string& texto, const std::string& icono,
                   std::function<void()> alPulsar = {}) {
    Node* n = lista.add_child(nombre);
    n->rect = Rect::centered(0, 0, kAncho, kAltoFila);
    n->add<Image>(kFila, 44);
    estilo::Dibujo(*n, "Icono", icono, Rect::at({0, 0.5f}, {0, 0.5f}, 36, 0, 80, 80));
    Node* t = estilo::Etiqueta(*n, "Texto", texto, Rect::at({0, 0.5f}, {0, 0.5f}, 140, 0, 420, 90), 46, estilo::kTinta,
                               HAlign::Left, true);
    t->get<Text>()->wrap = false;
    if (alPulsar) {
        n->add<Button>(std::move(alPulsar));
        Node* c = n->add_child("Chevron");
        c->rect = Rect::at({1, 0.5f}, {1, 0.5f}, -30, 0, 64, 64);
        c->add<Image>(Sprite::named("img/icon_chevron.svg")).raycast_target = false;
    }
    return n;
}

// A slot the account layout fills: a row of the list, inactive until then.
Node* Hueco(Node& lista, const std::string& nombre) {
    Node* n = lista.add_child(nombre);
    n->rect = Rect::centered(0, 0, kAncho, kAltoFila);
    // Adding the slot now fixes its place in the order, while being inactive keeps it out of the
    // arrangement if nothing fills it.
    n->set_active(false);
    return n;
}

// Arrows at the view's edges while more rows lie beyond them, each on a
// dark disc so it reads over the row it sits on.
void Flechas(Node& scroll, ScrollView& vista) {
    auto& indicador = scroll.add_child("Indicador")->add<IndicadorScroll>();
    indicador.scroll = &vista;
    for (bool abajo : {true, false}) {
        Node* f = scroll.add_child(abajo ? "FlechaAbajo" : "FlechaArriba");
        f->rect = Rect::at({0.5f, abajo ? 0.0f : 1.0f}, {0.5f, abajo ? 0.0f : 1.0f}, 0, abajo ? 24.0f : -24.0f, 96, 96);
        f->add<Image>(Color::rgb(0x151233, 0.85f), 48).raycast_target = false;
        Node* c = estilo::Dibujo(*f, "Chevron", "img/icon_chevron.svg", Rect::centered(0, 0, 72, 72));
        c->rect.rotation.z = abajo ? -90.0f : 90.0f;
        f->set_active(false);
        (abajo ? indicador.abajo : indicador.arriba) = f;
    }
}

// A back button and a title at the top of a page.
Text* Cabecera(Node& page, const std::string& titulo, std::function<void()> al_volver) {
    estilo::BotonRegresar(page, std::move(al_volver), true);
    // Between the back button and as much room on the right, so it stays
    // centred; a long title takes two lines rather than running under the
    // button on a narrow screen.
    Rect r = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -70, 0, 150);
    r.anchor_min.x = 0;
    r.anchor_max.x = 1;
    r.size_delta.x = -2 * (50 + 140 + 20);
    Node* t = estilo::Etiqueta(page, "Titulo", titulo, r, 60, estilo::kTinta, HAlign::Center, true);
    return t->get<Text>();
}

// An information window: the container's area under its header, hidden.
Node* Ventana(Node& ventanas, const std::string& titulo) {
    // The name is also the heading the container shows for this window.
    Node* v = ventanas.add_child(titulo);
    v->rect = Rect::stretch();
    v->set_active(false);
    return v;
}

}  // namespace

void ConstruirMenuOpciones(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    auto& c = raiz.add<ControladorOpciones>();

    // The settings.
    Node* ajustes = raiz.add_child("Ajustes");
    ajustes->rect = Rect::stretch();
    c.ajustes = ajustes;
    Cabecera(*ajustes, "Opciones", [&c] { c.OnBtnRegresar(); });

    // The rows scroll under the header once more of them show than fit (in
    // a browser, signed in); the transparent viewport takes the drags that
    // start between them.
    Node* scroll = ajustes->add_child("Scroll");
    scroll->rect = Rect::stretch();
    scroll->rect.anchored_position = {0, -kAltoCabecera * 0.5f};
    scroll->rect.size_delta = {0, -kAltoCabecera};
    scroll->add<Image>(Color{0, 0, 0, 0});
    auto& vista = scroll->add<ScrollView>();
    Node* lista = scroll->add_child("Lista");
    lista->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, kAncho, 0);
    vista.content = lista;
    auto& grid = lista->add<GridLayout>();
    grid.columns = 1;
    grid.cell_size = {kAncho, kAltoFila};
    grid.spacing = {0, 28};
    grid.fit_height = true;

    // The windows, built before the rows that open them; drawn over the
    // settings, which they cover once in.
    Node* ventanasInformativas = raiz.add_child("VentanasInformativas");
    ventanasInformativas->rect = Rect::stretch();
    c.ventanasInformativas = ventanasInformativas;
    estilo::Fondo(*ventanasInformativas, "img/bg_screen.svg");
    c.tituloVentanaInformativa = Cabecera(*ventanasInformativas, "", [&c] { c.OnBtnRegresarVentaInformativa(); });
    Node* ventanas = ventanasInformativas->add_child("Ventanas");
    ventanas->rect = Rect::stretch();
    ventanas->rect.size_delta = {0, -kAltoCabecera};
    ventanas->rect.anchored_position = {0, -kAltoCabecera * 0.5f};
    Node* recordatorio = Ventana(*ventanas, "Recordatorio");
    ConstruirRecordatorio(*recordatorio);
    Node* acercaDe = Ventana(*ventanas, "Acerca de");
    ConstruirAcercaDe(*acercaDe);
    Node* descargas = Ventana(*ventanas, "Descargas");
    ConstruirDescargas(*descargas);

    Hueco(*lista, "FilaCuenta");
    Node* sonido = FilaOpciones(*lista, "FilaSonido", "Música", "img/icon_musica.svg");
    c.sliderSonido = &ConstruirSliderOpciones(*sonido, "SliderSonido", Rect::at({1, 0.5f}, {1, 0.5f}, -36, 0, 0, 0));
    FilaOpciones(*lista, "FilaRecordatorio", "Recordatorio", "img/icon_campana.svg",
                 [&c, recordatorio] { c.OnMostrarVentanaInformativa(recordatorio); });
    Hueco(*lista, "OpcionCompartir");
    Hueco(*lista, "FilaAmigos");
    // The practice journal's streaks, and the space the downloads take.
    Node* rachas = FilaOpciones(*lista, "FilaRachas", "Rachas", "img/icon_racha.svg");
    rachas->add<OpcionRachas>().slider =
        &ConstruirSliderOpciones(*rachas, "SliderRachas", Rect::at({1, 0.5f}, {1, 0.5f}, -36, 0, 0, 0));
    FilaOpciones(*lista, "FilaDescargas", "Descargas", "img/icon_descargas.svg",
                 [&c, descargas] { c.OnMostrarVentanaInformativa(descargas); });
    FilaOpciones(*lista, "FilaCalificar", "Calificar la app", "img/icon_estrella.svg", [&c] { c.OnBtnCalificar(); });
    Hueco(*lista, "FilaInstalar");
    Hueco(*lista, "FilaEspacio");
    FilaOpciones(*lista, "FilaAcercaDe", "Acerca de", "img/icon_info.svg",
                 [&c, acercaDe] { c.OnMostrarVentanaInformativa(acercaDe); });
    ConstruirCuentaOpciones(raiz, c);
    ConstruirOpcionesInstalacion(raiz, *lista);
    grid.arrange();
    Flechas(*scroll, vista);

    // Pop-ups over everything.
    Node* mensaje = ConstruirMensajePopUp(raiz, "MensajePopUp", true);
    c.mensaje = mensaje->get<MensajePopUp>();
    Node* error = ConstruirMensajePopUp(raiz, "MensajeError");
    c.mensajeError = error->get<MensajePopUp>();
    c.mensajeError->titulo->content = "Sin conexión";
    c.mensajeError->descripcion->content = "Revisa tu conexión a internet e inténtalo de nuevo.";
    c.mensajeNavegador = ConstruirMensajeNavegador(raiz);
    c.mensajeLogInRechazado = ConstruirMensajeLogInRechazado(raiz);
    c.esperaNavegador = ConstruirEsperaNavegador(raiz, [&c] { c.OnBtnCancelarLogIn(); });
}
