#include "shell/layout_main_menu.h"

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/services.h"
#include "ui/estilo.h"

using namespace platform;

// The main menu's doors to the four sections; the angel, level and feathers
// join it with the menu's own controller.
void ConstruirMainMenu(Node& root) {
    estilo::Fondo(root, "img/bg_screen.svg");
    estilo::Etiqueta(root, "Titulo", "Velunora", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -90, 800, 140), 96,
                     estilo::kTinta, HAlign::Center, true);

    Node* logo = root.add_child("Logo");
    logo->rect = Rect::centered(0, 330, 520, 520);
    logo->add<Image>(Sprite::named("img/logo.svg")).preserve_aspect = true;

    struct Puerta {
        const char* nodo;
        const char* texto;
        const char* icono;
        const char* pantalla;
    };
    const Puerta puertas[] = {
        {"BtnMeditaciones", "Meditaciones", "img/icon_meditar.svg", "MenuMeditaciones"},
        {"BtnMensajeAngelical", "Mensaje angelical", "img/icon_mensaje.svg", "MensajeAngelical"},
        {"BtnNiveles", "Niveles", "img/icon_niveles.svg", "Niveles"},
        {"BtnOpciones", "Opciones", "img/icon_opciones.svg", "MenuOpciones"},
    };
    float y = -120;
    for (const auto& p : puertas) {
        std::string destino = p.pantalla;
        estilo::Boton(root, p.nodo, p.texto, Rect::centered(0, y, 720, 150),
                      [destino] { engine().load_screen(destino); }, p.icono);
        y -= 190;
    }
}
