#include "screens/account/layout_registro_tutorial.h"

#include "platform/engine/image.h"
#include "screens/account/controlador_registro_tutorial.h"
#include "ui/estilo.h"

using namespace platform;

void ConstruirRegistroTutorial(Node& root) {
    estilo::Fondo(root, "img/splash_bg.svg");
    auto& c = root.add<ControladorRegistroTutorial>();

    Node* logo = root.add_child("Logo");
    logo->rect = Rect::centered(0, 430, 420, 420);
    logo->add<Image>(Sprite::named("img/logo.svg")).preserve_aspect = true;

    estilo::Etiqueta(root, "Titulo", "Bienvenido a Velunora", Rect::centered(0, 80, 920, 130), 80, estilo::kTinta,
                     HAlign::Center, true);
    estilo::Etiqueta(root, "Texto",
                     "Tu ángel te acompaña en meditaciones guiadas. Escucha, respira y gana plumas para "
                     "descubrir mensajes angelicales.",
                     Rect::centered(0, -120, 860, 260), 46, estilo::kTintaSuave);

    estilo::Boton(root, "BtnSaltar", "Saltar", Rect::at({0.5f, 0}, {0.5f, 0}, 0, 220, 560, 150),
                  [&c] { c.OnBtnSaltar(); });
}
