/*
 * Builds a stand-alone notice screen from a title and an icon name, so several sections can share
 * it. It needs no controller: the one action, going back, lives in the button's lambda.
 */
#include "shell/pantalla_provisional.h"

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/services.h"
#include "ui/estilo.h"

using namespace platform;

void ConstruirPantallaProvisional(Node& raiz, const std::string& titulo, const std::string& icono) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    // The Back key is bound to this button as a shortcut, so key and tap both lead to the main
    // menu.
    estilo::BotonIcono(raiz, "BtnRegresar", "img/icon_back.svg", Rect::at({0, 1}, {0, 1}, 50, -70, 140, 140),
                       [] { engine().load_screen("MainMenu"); })
        ->get<Button>()->shortcuts = {Key::Back};
    estilo::Etiqueta(raiz, "Titulo", titulo, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -80, 700, 130), 72, estilo::kTinta,
                     HAlign::Center, true);

    Node* i = raiz.add_child("Icono");
    i->rect = Rect::centered(0, 200, 300, 300);
    i->add<Image>(Sprite::named(icono), estilo::kOro).preserve_aspect = true;
    estilo::Etiqueta(raiz, "Aviso", "Esta sección estará disponible muy pronto.", Rect::centered(0, -60, 820, 160),
                     50, estilo::kTintaSuave);
}
