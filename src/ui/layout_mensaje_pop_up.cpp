/*
 * Assembles the message dialog as one tree: a root carrying MensajePopUp, a full-screen veil, and
 * a card that parents the texts and button, so scaling the card scales them all. The pieces that
 * change when the dialog is shown are handed to the component as pointers.
 */
#include "ui/layout_mensaje_pop_up.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "ui/estilo.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

Node* ConstruirMensajePopUp(Node& padre, const std::string& nombre, bool conPlumas, const std::string& textoBoton) {
    Node* raiz = padre.add_child(nombre);
    raiz->rect = Rect::stretch();
    auto& popUp = raiz->add<MensajePopUp>();

    Node* velo = raiz->add_child("FondoTransparente");
    velo->rect = Rect::stretch();
    popUp.fondoTransparente = &velo->add<Image>(estilo::kVelo);

    // A faint golden rim around the card.
    Node* tarjeta = raiz->add_child("PopUp");
    tarjeta->rect = Rect::centered(0, 0, 880, 860);
    tarjeta->add<Image>(Color::rgb(0xF3C969, 0.35f), 56);
    popUp.popUp = tarjeta;
    // The 880 wide card keeps full scale down to a screen width of 1080; at 900 it has 700 left
    // and shrinks to about 0.8.
    popUp.margen = 100;

    Node* panel = tarjeta->add_child("Panel");
    panel->rect = Rect::stretch();
    // Four units less on each side let the gold show as a rim, and radius 52 against 56 keeps the
    // corners concentric.
    panel->rect.size_delta = {-8, -8};
    panel->add<Image>(estilo::kIndigo, 52);

    Node* t = estilo::Etiqueta(*tarjeta, "Titulo", "", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -70, 780, 110), 64,
                               estilo::kOro, HAlign::Center, true);
    popUp.titulo = t->get<Text>();

    Node* raya = tarjeta->add_child("Separador");
    raya->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -200, 160, 6);
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;

    // The button's top edge is 670 below the card's top. The text ends at 640, or at 520 with the
    // feather row, which then spans 545 to 645.
    float altoTexto = conPlumas ? 300 : 420;
    Node* d = estilo::Etiqueta(*tarjeta, "Descripcion", "", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -220, 760, altoTexto),
                               46, estilo::kTintaSuave);
    popUp.descripcion = d->get<Text>();

    // Without the row numPlumas stays null, and Mostrar skips the count.
    if (conPlumas) {
        Node* fila = tarjeta->add_child("Plumas");
        fila->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -545, 320, 100);
        estilo::Dibujo(*fila, "Icono", "img/icon_pluma.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, 100, 100));
        Node* n = estilo::Etiqueta(*fila, "NumPlumas", "", Rect::at({0, 0.5f}, {0, 0.5f}, 120, 0, 200, 100), 64,
                                   estilo::kOro, HAlign::Left, true);
        popUp.numPlumas = n->get<Text>();
    }

    estilo::Boton(*tarjeta, "BtnAceptar", textoBoton, Rect::at({0.5f, 0}, {0.5f, 0}, 0, 60, 480, 130),
                  [&popUp] { popUp.Ocultar(); })
        ->get<Button>()->shortcuts = {Key::Back};

    // Hidden from the start, so a dialog made in the middle of a frame never
    // shows for one frame before its set-up.
    raiz->set_active(false);
    return raiz;
}
