#include "screens/meditation/layout_panel_meditaciones.h"

#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/layout_descarga.h"
#include "screens/meditation/layout_panel_temas.h"
#include "screens/meditation/meditacion_ui.h"
#include "screens/meditation/menu_descarga.h"
#include "screens/meditation/menu_meditaciones.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

// Five cells fit the narrowest canvas (886 units).
constexpr Vec2 kTamMeditacion{170, 220};
constexpr float kDisco = 132;
// The number of a locked meditation: dimmed.
const Color kNumeroBloqueado = Color::rgb(0x8C86B8);

// A band across the panel, `margen` units in from each side, whose top is
// `arriba` units below the panel's top.
Rect Franja(float arriba, float alto, float margen) {
    Rect r;
    r.anchor_min = {0, 1};
    r.anchor_max = {1, 1};
    r.pivot = {0.5f, 1};
    r.anchored_position = {0, -arriba};
    r.size_delta = {-2 * margen, alto};
    return r;
}

Node* Disco(Node& padre, const char* nombre, float lado, Color color) {
    Node* n = padre.add_child(nombre);
    n->rect = Rect::centered(0, 24, lado, lado);
    auto& img = n->add<Image>(color, lado * 0.5f);
    img.raycast_target = false;
    return n;
}

}  // namespace

// A numbered disc with its state icon under it: a lock, a star for the one
// to do, a check once done. The selected item glows.
void ConstruirMeditacionUI(Node& n) {
    n.rect = Rect::centered(0, 0, kTamMeditacion.x, kTamMeditacion.y);
    auto& ui = n.add<MeditacionUI>();

    ui.sombraSeleccion = Disco(n, "Sombra", kDisco + 36, Color::rgb(0xF3C969, 0.45f))->get<Image>();
    Disco(n, "Aro", kDisco + 8, Color::rgb(0xFFFFFF, 0.35f));
    Node* disco = Disco(n, "Disco", kDisco, Color::rgb(0x2A2360, 0.95f));
    // The disc takes the taps for the whole item.
    disco->get<Image>()->raycast_target = true;
    ui.boton = &n.add<Button>([&ui] { ui.OnBtnClick(); });

    Node* num = estilo::Etiqueta(*disco, "Numeral", "", Rect::stretch(), 64, kNumeroBloqueado, HAlign::Center, true);
    num->get<Text>()->wrap = false;
    ui.numeral = num->get<Text>();

    Node* icono = n.add_child("Estado");
    icono->rect = Rect::centered(0, -80, 60, 60);
    auto& img = icono->add<Image>();
    img.preserve_aspect = true;
    img.raycast_target = false;
    ui.fondo = &img;

    ui.colorDesbloqueado = estilo::kOro;
    ui.actual = Sprite::named("img/icon_estrella.svg");
    ui.completo = Sprite::named("img/icon_check.svg");
    ui.bloqueado = Sprite::named("img/icon_candado.svg");
}

MenuMeditaciones& ConstruirPanelMeditaciones(Node& raiz, ControladorMeditaciones& c) {
    Node* panel = raiz.add_child("PanelMeditaciones");
    panel->rect = Rect::stretch();
    panel->add<Group>();
    auto& menu = panel->add<MenuMeditaciones>();
    menu.controlador = &c;
    menu.plantillaMeditacion = kPlantillaMeditacion;
    menu.tamPlantillaMeditacion = kTamMeditacion;

    // The theme's picture covers the panel at its own proportions; narrower
    // screens lose a little of its sides.
    Node* fondo = panel->add_child("Fondo");
    fondo->rect = Rect::centered(0, 0, 1080, 1920);
    menu.fondo = &fondo->add<Image>();
    Node* velo = panel->add_child("Velo");
    velo->rect = Rect::stretch();
    velo->add<Image>(Color::rgb(0x0B0920, 0.30f));

    estilo::BotonRegresar(*panel, [&menu] { menu.OnBtnRegresar(); });

    // The theme's texts sit on a card of their own: the pictures are bright
    // where the texts go.
    Node* cabecera = panel->add_child("Cabecera");
    cabecera->rect = Franja(206, 366, 50);
    cabecera->add<Image>(Color::rgb(0x151233, 0.62f), 48).raycast_target = false;
    Node* titulo = estilo::Etiqueta(*cabecera, "Titulo", "", Franja(24, 100, 30), 64, estilo::kTinta,
                                    HAlign::Center, true);
    menu.titulo = titulo->get<Text>();
    Node* desc = estilo::Etiqueta(*cabecera, "Descripcion", "", Franja(132, 220, 40), 38, estilo::kTintaSuave);
    desc->get<Text>()->valign = VAlign::Top;
    menu.descripcion = desc->get<Text>();

    // The items hang from the centre of the row.
    Node* lista = panel->add_child("Lista");
    lista->rect = Franja(600, kTamMeditacion.y, 0);
    menu.contenedorMeditaciones = lista;

    Node* detalle = panel->add_child("Detalle");
    detalle->rect = Franja(850, 620, 50);
    detalle->add<Image>(Color::rgb(0x151233, 0.78f), 48).raycast_target = false;
    Node* nombre = estilo::Etiqueta(*detalle, "TituloMeditacion", "", Franja(44, 130, 44), 54, estilo::kOro,
                                    HAlign::Center, true);
    menu.tituloMeditacion = nombre->get<Text>();
    Node* raya = detalle->add_child("Separador");
    raya->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -190, 160, 6);
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;
    Node* texto = estilo::Etiqueta(*detalle, "DescripcionMeditacion", "", Franja(226, 370, 56), 42, estilo::kTinta);
    texto->get<Text>()->valign = VAlign::Top;
    menu.descripcionMeditacion = texto->get<Text>();

    Node* accion = estilo::Boton(*panel, "BtnAccion", "Descargar", Rect::at({0.5f, 0}, {0.5f, 0.5f}, 0, 200, 560, 140),
                                 [&menu] { menu.OnBtnEmpezar(); });
    menu.btnEmpezar = accion->get<Button>();
    menu.txtBtnEmpezar = accion->find("Texto")->get<Text>();

    // Last, so the dialog covers the whole panel.
    menu.vistaDescarga = &ConstruirMenuDescarga(*panel);
    return menu;
}
