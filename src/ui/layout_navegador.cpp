/*
 * Provides a waiting card and two failure messages for a visit to the browser. The waiting card is
 * built from plain nodes without a MensajePopUp, so the caller activates and deactivates the
 * returned root itself. The two messages reuse the standard dialog with preset texts and return
 * its component; calling Mostrar without arguments shows them with those texts intact.
 */
#include "ui/layout_navegador.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "ui/estilo.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

Node* ConstruirEsperaNavegador(Node& padre, std::function<void()> alCancelar) {
    Node* raiz = padre.add_child("EsperaNavegador");
    raiz->rect = Rect::stretch();
    Node* velo = raiz->add_child("Velo");
    velo->rect = Rect::stretch();
    velo->add<Image>(estilo::kVelo);

    Node* tarjeta = raiz->add_child("PopUp");
    // The card's size, rim and radii repeat those in ConstruirMensajePopUp; change both together
    // to keep the dialogs alike.
    tarjeta->rect = Rect::centered(0, 0, 880, 860);
    tarjeta->add<Image>(Color::rgb(0xF3C969, 0.35f), 56);
    Node* panel = tarjeta->add_child("Panel");
    panel->rect = Rect::stretch();
    panel->rect.size_delta = {-8, -8};
    panel->add<Image>(estilo::kIndigo, 52);

    // The ring turns about its own centre.
    estilo::AnilloCarga(*tarjeta, Rect::at({0.5f, 1}, {0.5f, 0.5f}, 0, -170, 130, 130), 50, 22);
    // Measured from the card's top, the ring's box ends at 235, the title spans 280 to 390 and the
    // description 410 to 630, clear of the button at 670.
    estilo::Etiqueta(*tarjeta, "Titulo", "Esperando al navegador…", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -280, 780, 110),
                     60, estilo::kOro, HAlign::Center, true);
    estilo::Etiqueta(*tarjeta, "Descripcion",
                     "Termina de conectarte en la ventana del navegador que se abrió. Al terminar volverás aquí.",
                     Rect::at({0.5f, 1}, {0.5f, 1}, 0, -410, 760, 220), 44, estilo::kTintaSuave);
    // Pressing it only runs alCancelar; hiding the card is left to that callback.
    estilo::Boton(*tarjeta, "BtnCancelar", "Cancelar", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 60, 480, 130),
                  std::move(alCancelar), "", Color::rgb(0xFFFFFF, 0.16f))
        ->get<Button>()
        ->shortcuts = {Key::Back};

    raiz->set_active(false);
    return raiz;
}

MensajePopUp* ConstruirMensajeNavegador(Node& padre) {
    auto* m = ConstruirMensajePopUp(padre, "MensajeNavegador")->get<MensajePopUp>();
    m->titulo->content = "No se pudo abrir el navegador";
    // One line above the separator, as every dialog's title.
    m->titulo->font_size = 52;
    m->titulo->wrap = false;
    m->descripcion->content =
        "Esta página se abre en un navegador web y no se encontró ninguno. Instala uno o elige tu navegador "
        "predeterminado e inténtalo de nuevo.";
    return m;
}

MensajePopUp* ConstruirMensajeLogInRechazado(Node& padre) {
    auto* m = ConstruirMensajePopUp(padre, "MensajeLogInRechazado")->get<MensajePopUp>();
    m->titulo->content = "No se pudo conectar";
    // Smaller than the standard 64, since this title must fit on one line.
    m->titulo->font_size = 52;
    m->titulo->wrap = false;
    m->descripcion->content =
        "Facebook no confirmó el inicio de sesión, así que no se conectó ninguna cuenta. Inténtalo de nuevo.";
    return m;
}
