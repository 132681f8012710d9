#include "shell/layout_main_menu.h"

#include "platform/engine/armature.h"
#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "shell/controlador_main_menu.h"
#include "ui/estilo.h"
#include "ui/layout_mensaje_pop_up.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

namespace {

const Color kPanel = Color::rgb(0xFFFFFF, 0.10f);
const Color kPista = Color::rgb(0x0B0920, 0.45f);
const Color kColorLoseta = Color::rgb(0x5B4FB3, 0.88f);
// Half the width of the column everything lines up in; it fits the
// narrowest canvas (886 units) with a margin.
constexpr float kMitad = 405;
constexpr Vec2 kLoseta{393, 224};

// A rounded translucent card at a fixed rectangle.
Node* Tarjeta(Node& padre, const std::string& nombre, const Rect& rect, Color color, float radio) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    n->add<Image>(color, radio).raycast_target = false;
    return n;
}

// A square-ish door to a section: its icon above its name.
Node* Loseta(Node& padre, const std::string& nombre, const std::string& texto, const std::string& icono,
             const Rect& rect, std::function<void()> alPulsar) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    n->add<Image>(kColorLoseta, 40);
    n->add<Button>(std::move(alPulsar));
    estilo::Dibujo(*n, "Icono", icono, Rect::at({0.5f, 1}, {0.5f, 1}, 0, -30, 104, 104));
    Node* l = n->add_child("Texto");
    l->rect = Rect::at({0.5f, 0}, {0.5f, 0}, 0, 26, rect.size_delta.x - 30, 64);
    auto& t = l->add<Text>(texto, 40, estilo::kTinta, HAlign::Center);
    t.bold = true;
    t.wrap = false;
    return n;
}

}  // namespace

// The hub of a phone screen: feathers and sound at the top, the level card
// under them, the angel in the middle and the four sections at the bottom.
// Everything hangs from the top, the centre or the bottom, so the screen
// keeps its order from 886 to 1080 units wide.
void ConstruirMainMenu(Node& raiz) {
    estilo::Fondo(raiz, "img/bg_screen.svg");
    auto& c = raiz.add<ControladorMainMenu>();

    // Feathers.
    Node* plumas = Tarjeta(raiz, "Plumas", Rect::at({0.5f, 1}, {0, 1}, -kMitad, -64, 300, 124), kPanel, 62);
    Node* pluma = plumas->add_child("Icono");
    pluma->rect = Rect::at({0, 0.5f}, {0, 0.5f}, 24, 0, 84, 84);
    pluma->add<Image>(Sprite::named("img/icon_pluma.svg")).raycast_target = false;
    Node* cant = plumas->add_child("CantPlumas");
    cant->rect = Rect::at({0, 0.5f}, {0, 0.5f}, 124, 0, 160, 100);
    auto& txtPlumas = cant->add<Text>("", 64, estilo::kTinta, HAlign::Left);
    txtPlumas.bold = true;
    txtPlumas.wrap = false;
    c.cantPlumas = &txtPlumas;

    // Sound.
    Node* sonido = estilo::BotonIcono(raiz, "BtnAudio", "img/icon_sonido_on.svg",
                                      Rect::at({0.5f, 1}, {1, 1}, kMitad, -64, 124, 124), [&c] { c.OnBtnAudio(); });
    c.audio = sonido->find("Icono")->get<Image>();
    c.audioOn = Sprite::named("img/icon_sonido_on.svg");
    c.audioOff = Sprite::named("img/icon_sonido_off.svg");

    // The practice journal, beside the sound.
    estilo::BotonIcono(raiz, "BtnDiario", "img/icon_diario.svg",
                       Rect::at({0.5f, 1}, {1, 1}, kMitad - 124 - 28, -64, 124, 124), [&c] { c.OnBtnDiario(); });

    // Level and its progress.
    Node* nivel = Tarjeta(raiz, "PanelNivel", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -224, 2 * kMitad, 200), kPanel, 44);
    estilo::Etiqueta(*nivel, "EtiquetaNivel", "Nivel", Rect::at({0, 0.5f}, {0, 0.5f}, 28, 50, 170, 50), 38,
                     estilo::kTintaSuave);
    Node* num = estilo::Etiqueta(*nivel, "TxtNivel", "", Rect::at({0, 0.5f}, {0, 0.5f}, 28, -22, 170, 110), 92,
                                 estilo::kOro, HAlign::Center, true);
    num->get<Text>()->wrap = false;
    c.txtNivel = num->get<Text>();
    estilo::Etiqueta(*nivel, "EtiquetaProgreso", "Progreso del nivel", Rect::at({0, 0.5f}, {0, 0.5f}, 232, 44, 540, 50),
                     38, estilo::kTintaSuave, HAlign::Left);
    Node* pista = Tarjeta(*nivel, "Barra", Rect::at({0, 0.5f}, {0, 0.5f}, 232, -28, 540, 44), kPista, 22);
    Node* relleno = pista->add_child("ProgresoNivel");
    relleno->rect = Rect::stretch();
    auto& barra = relleno->add<Image>(estilo::kOro, 22);
    barra.raycast_target = false;
    c.progresoNivel = &barra;

    // The angel; a tap anywhere on the figure reaches its button.
    Node* angel = raiz.add_child("Angel");
    angel->rect = Rect::centered(0, 56, 660, 880);
    auto& figura = angel->add<Armature>();
    figura.resource = "AngelArmature";
    angel->add<Button>([&c] { c.OnBtnAngel(); });
    c.angelAnimation = &figura;

    // The four sections.
    struct Puerta {
        const char* nodo;
        const char* texto;
        const char* icono;
        void (ControladorMainMenu::*accion)();
    };
    const Puerta puertas[] = {
        {"BtnMeditaciones", "Meditaciones", "img/icon_meditar.svg", &ControladorMainMenu::OnBtnMeditaciones},
        {"BtnMensajeAngelical", "Mensaje angelical", "img/icon_mensaje.svg", &ControladorMainMenu::OnBtnMsjAngelical},
        {"BtnNiveles", "Niveles", "img/icon_niveles.svg", &ControladorMainMenu::OnBtnNivel},
        {"BtnOpciones", "Opciones", "img/icon_opciones.svg", &ControladorMainMenu::OnBtnOpciones},
    };
    for (int i = 0; i < 4; ++i) {
        const Puerta& p = puertas[i];
        float x = i % 2 == 0 ? -kMitad + kLoseta.x / 2 : kMitad - kLoseta.x / 2;
        float y = i < 2 ? 430 : 180;
        auto accion = p.accion;
        Loseta(raiz, p.nodo, p.texto, p.icono, Rect::at({0.5f, 0}, {0.5f, 0.5f}, x, y, kLoseta.x, kLoseta.y),
               [&c, accion] { (c.*accion)(); });
    }

    // Over everything: the store's troubles.
    c.mensajeAlmacen = ConstruirMensajePopUp(raiz, "MensajeAlmacen")->get<MensajePopUp>();
}
