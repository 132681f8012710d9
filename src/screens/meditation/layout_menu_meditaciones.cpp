#include "screens/meditation/layout_menu_meditaciones.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/services.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/layout_panel_meditaciones.h"
#include "screens/meditation/layout_panel_temas.h"
#include "screens/meditation/layout_recompensas.h"
#include "screens/meditation/layout_reproductor.h"
#include "screens/meditation/menu_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "screens/meditation/reproductor_meditacion.h"
#include "ui/estilo.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

namespace {


// The panels that slide take their input switch from a group of their own.
void ConGrupo(Node& panel) {
    if (!panel.get<Group>()) panel.add<Group>();
}

// Height of the theme list's header, which the busy indicator leaves free.
constexpr float kAltoCabecera = 330;

// The busy indicator: a light veil that keeps taps off the theme cards while
// the server's list may still replace what they open (the header's back
// control stays usable), and a card with a ring of dots turning beside a line
// of text.
Node* ConstruirLoader(Node& raiz) {
    Node* loader = raiz.add_child("Loader");
    loader->rect = Rect::stretch();
    loader->rect.anchored_position = {0, -kAltoCabecera * 0.5f};
    loader->rect.size_delta = {0, -kAltoCabecera};
    loader->add<Image>(Color::rgb(0x0B0920, 0.35f));

    Node* tarjeta = loader->add_child("Tarjeta");
    tarjeta->rect = Rect::at({0.5f, 0}, {0.5f, 0}, 0, 180, 700, 150);
    tarjeta->add<Image>(Color::rgb(0x151233, 0.9f), 75).raycast_target = false;

    estilo::AnilloCarga(*tarjeta, Rect::at({0, 0.5f}, {0.5f, 0.5f}, 100, 0, 96, 96), 38, 18);
    Node* texto =
        estilo::Etiqueta(*tarjeta, "Texto", "Actualizando temas…", Rect::at({0, 0.5f}, {0, 0.5f}, 180, 0, 490, 100), 44,
                         estilo::kTintaSuave, HAlign::Left);
    texto->get<Text>()->wrap = false;
    loader->set_active(false);
    return loader;
}

}  // namespace

void ConstruirMenuMeditaciones(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    auto& c = raiz.add<ControladorMeditaciones>();

    c.menuTemasMeditacion = &ConstruirPanelTemas(raiz, c);
    Node& meditaciones = (c.menuMeditaciones = &ConstruirPanelMeditaciones(raiz, c))->node();
    Node& reproductor = (c.reproductor = &ConstruirReproductor(raiz, c))->node();
    ConGrupo(meditaciones);
    ConGrupo(reproductor);
    // Both wait off screen until called for; the player places itself the
    // first time it is shown.
    meditaciones.set_active(false);
    reproductor.set_active(false);

    ConstruirVentanaLevelUp(raiz, c);
    ConstruirVentanaRecompensaDiaria(raiz, c);
    c.mensajeErrorInternet = ConstruirMensajePopUp(raiz, "MensajeErrorInternet")->get<MensajePopUp>();
    c.loader = ConstruirLoader(raiz);
}
