#include "screens/meditation/layout_descarga.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "screens/meditation/menu_descarga.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

constexpr Vec2 kTarjeta{800, 660};
const Color kPista = Color::rgb(0x0B0920, 0.55f);

}  // namespace

MenuDescarga& ConstruirMenuDescarga(Node& padre) {
    // The whole dialog slides: the card's parts hang from the dialog's node,
    // so scripts reach them as MenuDescarga/BtnAceptar. The veil is far
    // larger than any screen and centred on the card, so it covers the
    // screen wherever the slide has the card.
    Node* raiz = padre.add_child("MenuDescarga");
    raiz->rect = Rect::stretch();
    auto& menu = raiz->add<MenuDescarga>();
    menu.popUpTransform = raiz;

    Node* velo = raiz->add_child("Velo");
    velo->rect = Rect::centered(0, 0, 6000, 6000);
    velo->add<Image>(estilo::kVelo);

    // A faint golden rim around the card.
    Node* tarjeta = raiz->add_child("PopUp");
    tarjeta->rect = Rect::centered(0, 0, kTarjeta.x, kTarjeta.y);
    tarjeta->add<Image>(Color::rgb(0xF3C969, 0.35f), 56);
    Node* panel = tarjeta->add_child("Panel");
    panel->rect = Rect::stretch();
    panel->rect.size_delta = {-8, -8};
    panel->add<Image>(estilo::kIndigo, 52);

    // Positions from the card's top edge and bottom edge.
    const float arriba = kTarjeta.y / 2, abajo = -kTarjeta.y / 2;
    estilo::Dibujo(*raiz, "Icono", "img/icon_meditar.svg", Rect::centered(0, arriba - 90, 96, 96));

    estilo::Etiqueta(*raiz, "Titulo", "Preparando tus meditaciones", Rect::centered(0, arriba - 190, 740, 80), 50,
                     estilo::kOro, HAlign::Center, true);
    Node* raya = raiz->add_child("Separador");
    raya->rect = Rect::centered(0, arriba - 252, 160, 6);
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;

    Node* contador = estilo::Etiqueta(*raiz, "TxtContador", "Descargando...", Rect::centered(0, arriba - 318, 720, 70),
                                      46, estilo::kTinta);
    menu.textoProgreso = contador->get<Text>();
    Node* porcentaje = estilo::Etiqueta(*raiz, "TxtPorcentaje", "0,00 %", Rect::centered(0, arriba - 400, 720, 80), 64,
                                        estilo::kOro, HAlign::Center, true);
    menu.textoPorcentajeDescargaAudio = porcentaje->get<Text>();

    // A bar only: the user does not drag it.
    Node* barra = raiz->add_child("SliderProgreso");
    barra->rect = Rect::centered(0, abajo + 200, 640, 40);
    auto& slider = barra->add<Slider>();
    slider.is_interactable = false;
    Node* pista = barra->add_child("Pista");
    pista->rect = Rect::stretch();
    pista->add<Image>(kPista, 20).raycast_target = false;
    Node* relleno = barra->add_child("Relleno");
    relleno->rect = Rect::stretch();
    relleno->rect.anchor_max.x = 0;
    relleno->add<Image>(estilo::kRosa, 20).raycast_target = false;
    slider.fill = relleno;
    menu.sliderProgreso = &slider;

    // A slow or stalled download must not hold the user: the dialog covers
    // the back button.
    Node* cancelar = estilo::Boton(*raiz, "BtnCancelar", "Cancelar", Rect::centered(0, abajo + 85, 360, 110),
                                   [&menu] { menu.OnBtnCancelar(); }, "img/icon_close.svg", estilo::kIndigo);
    cancelar->get<Button>()->shortcuts = {Key::Back};
    menu.btnCancelar = cancelar;

    // Takes the bar's place once everything has arrived.
    Node* aceptar = estilo::Boton(*raiz, "BtnAceptar", "Aceptar", Rect::centered(0, abajo + 130, 460, 130),
                                  [&menu] { menu.OnBtnAceptar(); }, "img/icon_check.svg");
    aceptar->get<Button>()->shortcuts = {Key::Back};
    aceptar->set_active(false);
    menu.btnAceptar = aceptar;

    // Hidden from the start, so it never shows for a frame before Mostrar.
    raiz->set_active(false);
    return menu;
}
