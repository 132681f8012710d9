#include "screens/meditation/layout_panel_temas.h"

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/grid_layout.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/layout_panel_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "screens/meditation/tema_ui.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

// Two cards side by side fit the narrowest canvas (886 units) with a gap.
constexpr Vec2 kTamTema{380, 620};
constexpr float kMargen = 18;
constexpr float kLadoPortada = kTamTema.x - 2 * kMargen;
// Where the scrolling list begins, below the header.
constexpr float kAltoCabecera = 330;

const Color kTarjeta = Color::rgb(0x2A2360, 0.92f);
const Color kPista = Color::rgb(0x0B0920, 0.55f);

// A card: the theme's picture (its corners are already rounded), title,
// preview line and the progress bar with its percentage. The whole card is
// the button.
void ConstruirTemaUI(Node& n) {
    n.rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, kTamTema.x, kTamTema.y);
    n.add<Image>(kTarjeta, 40);
    auto& ui = n.add<TemaUI>();
    n.add<Button>([&ui] { ui.OnTemaClick(); });

    Node* portada = n.add_child("Portada");
    portada->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -kMargen, kLadoPortada, kLadoPortada);
    auto& img = portada->add<Image>();
    img.raycast_target = false;
    ui.fondo = &img;

    const float anchoTexto = kLadoPortada - 8;
    Node* titulo = estilo::Etiqueta(n, "Titulo", "",
                                    Rect::at({0.5f, 1}, {0.5f, 1}, 0, -kLadoPortada - 2 * kMargen, anchoTexto, 96), 38,
                                    estilo::kTinta, HAlign::Left, true);
    titulo->get<Text>()->valign = VAlign::Top;
    ui.titulo = titulo->get<Text>();

    Node* sub = estilo::Etiqueta(n, "Subtitulo", "",
                                 Rect::at({0.5f, 1}, {0.5f, 1}, 0, -kLadoPortada - 2 * kMargen - 100, anchoTexto, 76),
                                 30, estilo::kTintaSuave, HAlign::Left);
    sub->get<Text>()->valign = VAlign::Top;
    ui.subtitulo = sub->get<Text>();

    // The bar only shows progress; it takes no input, so a drag on it still
    // scrolls the list.
    Node* barra = n.add_child("Progreso");
    barra->rect = Rect::at({0, 0}, {0, 0.5f}, kMargen + 4, 44, 240, 16);
    barra->add<Image>(kPista, 8).raycast_target = false;
    auto& slider = barra->add<Slider>();
    slider.is_interactable = false;
    Node* relleno = barra->add_child("Relleno");
    relleno->rect = Rect::stretch();
    relleno->add<Image>(estilo::kOro, 8).raycast_target = false;
    slider.fill = relleno;
    ui.sliderProgreso = &slider;

    Node* pct = estilo::Etiqueta(n, "TxtProgreso", "0 %", Rect::at({1, 0}, {1, 0.5f}, -kMargen - 4, 44, 100, 50), 32,
                                 estilo::kOro, HAlign::Right, true);
    pct->get<Text>()->wrap = false;
    ui.progreso = pct->get<Text>();
}

}  // namespace

void RegistrarPlantillasMeditacion(Engine& engine) {
    engine.register_template(kPlantillaTema, ConstruirTemaUI);
    engine.register_template(kPlantillaMeditacion, ConstruirMeditacionUI);
}

MenuTemasMeditacion& ConstruirPanelTemas(Node& raiz, ControladorMeditaciones& c) {
    Node* panel = raiz.add_child("PanelTemas");
    panel->rect = Rect::stretch();
    panel->add<Group>();
    estilo::Fondo(*panel, "img/bg_screen.svg");
    auto& menu = panel->add<MenuTemasMeditacion>();
    menu.controlador = &c;
    menu.plantillaTema = kPlantillaTema;
    menu.tamPlantillaTema = kTamTema;

    estilo::BotonRegresar(*panel, [&c] { c.OnBtnTemasRegresar(); });
    // Beside the guided themes, a sitting of one's own: the timer.
    estilo::BotonIcono(*panel, "BtnTemporizador", "img/icon_reloj.svg", Rect::at({1, 1}, {1, 1}, -40, -64, 124, 124),
                       [&c] { c.OnBtnTemporizador(); });
    estilo::Etiqueta(*panel, "Titulo", "Meditaciones", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -64, 560, 124), 72,
                     estilo::kTinta, HAlign::Center, true)
        ->get<Text>()
        ->wrap = false;
    estilo::Etiqueta(*panel, "Subtitulo", "Elige un tema y déjate guiar",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -204, 800, 70), 42, estilo::kTintaSuave);

    // The list scrolls under the header; the transparent viewport takes the
    // drags that start between the cards.
    Node* scroll = panel->add_child("Scroll");
    scroll->rect = Rect::stretch();
    scroll->rect.anchored_position = {0, -kAltoCabecera * 0.5f};
    scroll->rect.size_delta = {0, -kAltoCabecera};
    scroll->add<Image>(Color{0, 0, 0, 0});
    auto& vista = scroll->add<ScrollView>();

    Node* contenedor = scroll->add_child("Contenedor");
    contenedor->rect.anchor_min = {0, 1};
    contenedor->rect.anchor_max = {1, 1};
    contenedor->rect.pivot = {0.5f, 1};
    contenedor->rect.size_delta = {0, 0};
    // The cards take the positions the list gives them; the grid only keeps
    // the spacing, so it stays switched off.
    auto& grid = contenedor->add<GridLayout>();
    grid.cell_size = kTamTema;
    grid.columns = 2;
    grid.set_enabled(false);
    vista.content = contenedor;
    menu.contenedorTemas = contenedor;
    return menu;
}
