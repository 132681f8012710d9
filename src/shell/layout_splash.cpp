/*
 * Builds the splash screen: background, logo, name and motto. The controller is added last and
 * given the logo node, which it scales up before loading the next screen; the texts stay still.
 */
#include "shell/layout_splash.h"

#include "platform/engine/image.h"
#include "shell/controlador_splash.h"
#include "ui/estilo.h"

using namespace platform;

void ConstruirSplash(Node& raiz) {
    estilo::Fondo(raiz, "img/splash_bg.svg");

    Node* logo = raiz.add_child("Logo");
    logo->rect = Rect::centered(0, 190, 620, 620);
    logo->add<Image>(Sprite::named("img/logo.svg")).preserve_aspect = true;

    estilo::Etiqueta(raiz, "Nombre", "Velunora", Rect::centered(0, -230, 900, 170), 132, estilo::kTinta,
                     HAlign::Center, true);
    estilo::Etiqueta(raiz, "Lema", "Meditaciones guiadas junto a tu ángel", Rect::centered(0, -360, 900, 90), 48,
                     estilo::kTintaSuave);

    raiz.add<ControladorSplash>().logoTransform = logo;
}
