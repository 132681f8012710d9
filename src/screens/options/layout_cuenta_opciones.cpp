/*
 * Turns the empty account slots of the settings list into working rows and adds the two windows
 * they lead to. Presses go to the options controller, which in turn gets pointers to the texts,
 * picture and windows it changes as the sign-in moves on. The list and the windows' container must
 * already exist, because they are looked up by path. The pop-ups are created after this runs, so
 * the callbacks look for them only when they fire.
 */
#include "screens/options/layout_cuenta_opciones.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "screens/account/amigos_facebook.h"
#include "screens/options/controlador_opciones.h"
#include "ui/mensaje_pop_up.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

const Color kFila = Color::rgb(0xFFFFFF, 0.10f);
const Color kAzulSocial = Color::rgb(0x3B5AA8);

// Turns a slot of the list into a button with the list's look.
void Boton(Node& slot, std::function<void()> alPulsar) {
    // The slot comes in inactive, with only its place and size. It is switched on last, once it
    // has its background and its action.
    slot.add<Image>(kFila, 44);
    slot.add<Button>(std::move(alPulsar));
    slot.set_active(true);
}

// Its icon and name on the left.
void IconoYTexto(Node& slot, const std::string& texto, const std::string& icono) {
    estilo::Dibujo(slot, "Icono", icono, Rect::at({0, 0.5f}, {0, 0.5f}, 36, 0, 80, 80));
    Node* t = estilo::Etiqueta(slot, "Texto", texto, Rect::at({0, 0.5f}, {0, 0.5f}, 140, 0, 420, 90), 46,
                               estilo::kTinta, HAlign::Left, true);
    t->get<Text>()->wrap = false;
}

void Chevron(Node& slot) {
    estilo::Dibujo(slot, "Chevron", "img/icon_chevron.svg", Rect::at({1, 0.5f}, {1, 0.5f}, -30, 0, 64, 64));
}

// Without a name, the button's label takes the middle of the row.
class AcomodoCuenta : public Component {
public:
    Text* nombre = nullptr;
    Node* etiqueta = nullptr;
    void update() override {
        // The controller writes the name straight into the text from several places, so the
        // position is checked on each update instead of being told. Signed out, the name is "" and
        // the label sits at 0; with a name at 28 above the middle, the label drops to -30. Both
        // pointers must be set before the first update, as neither is tested for null.
        float y = nombre->content.empty() ? 0.0f : -30.0f;
        if (etiqueta->rect.anchored_position.y != y) etiqueta->rect.anchored_position.y = y;
    }
};

// The whole row is one button for both directions: ConectarseFB signs out when there is a session
// and starts the sign-in when there is none.
void FilaCuenta(Node& slot, ControladorOpciones& c) {
    Boton(slot, [&c] { c.ConectarseFB(); });
    Chevron(slot);
    Node* foto = slot.add_child("Foto");
    foto->rect = Rect::at({0, 0.5f}, {0, 0.5f}, 22, 0, 116, 116);
    // OnProfilePicCompleto later swaps this sprite for the player's photo. The frame is added
    // after it to be drawn on top, and at 116 against 102 it shows 7 units around the picture.
    Node* img = estilo::Dibujo(*foto, "ImgProfile", "img/avatar_vacio.svg", Rect::centered(0, 0, 102, 102));
    c.imgProfile = img->get<Image>();
    estilo::Dibujo(*foto, "Marco", "img/marco_foto.svg", Rect::stretch());

    Node* nombre = estilo::Etiqueta(slot, "Nombre", "", Rect::at({0, 0.5f}, {0, 0.5f}, 160, 28, 540, 64), 44,
                                    estilo::kTinta, HAlign::Left, true);
    nombre->get<Text>()->wrap = false;
    // Both texts start blank; IniciarCuenta and the sign-in callbacks write them through these
    // pointers.
    c.tituloNombreUsuario = nombre->get<Text>();
    Node* boton = estilo::Etiqueta(slot, "TxtBtnFb", "", Rect::at({0, 0.5f}, {0, 0.5f}, 160, -30, 540, 56), 38,
                                   estilo::kOro, HAlign::Left);
    boton->get<Text>()->wrap = false;
    c.txtBtnFb = boton->get<Text>();
    auto& acomodo = slot.add<AcomodoCuenta>();
    acomodo.nombre = c.tituloNombreUsuario;
    acomodo.etiqueta = boton;
}

void OpcionCompartir(Node& slot, ControladorOpciones& c) {
    Boton(slot, [&c] { c.OnCompartirFB(); });
    IconoYTexto(slot, "Compartir", "img/icon_compartir.svg");
    Node* premio = slot.add_child("Premio");
    premio->rect = Rect::at({1, 0.5f}, {1, 0.5f}, -30, 0, 270, 90);
    premio->add<Image>(Color::rgb(0xF3C969, 0.18f), 45).raycast_target = false;
    estilo::Dibujo(*premio, "Icono", "img/icon_pluma.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 16, 0, 60, 60));
    // The 10 is written out here, while the amount paid is the controller's recompenzaPlumas, also
    // 10 by default. Change both together.
    Node* t = estilo::Etiqueta(*premio, "Texto", "+10 al día", Rect::at({0, 0.5f}, {0, 0.5f}, 84, 0, 176, 70), 32,
                               estilo::kOro, HAlign::Left, true);
    t->get<Text>()->wrap = false;
    c.opcionCompartir = &slot;
}

// A window's picture, its text and up to two buttons, centred in the area.
Node* Ventana(Node& ventanas, const std::string& titulo, const std::string& icono, const std::string& texto) {
    // The title doubles as the node's name, and OnLoginCompleto shows that name in the header, so
    // renaming the node changes what the player reads.
    Node* v = ventanas.add_child(titulo);
    v->rect = Rect::stretch();
    v->set_active(false);
    Node* aro = v->add_child("Aro");
    aro->rect = Rect::centered(0, 420, 300, 300);
    // A radius of 150 on a square of 300 makes it a full circle.
    aro->add<Image>(Color::rgb(0x5B4FB3, 0.75f), 150).raycast_target = false;
    estilo::Dibujo(*aro, "Icono", icono, Rect::centered(0, 0, 190, 190));
    estilo::Etiqueta(*v, "Texto", texto, Rect::centered(0, 90, 780, 300), 46, estilo::kTintaSuave);
    return v;
}

}  // namespace

void ConstruirCuentaOpciones(Node& raiz, ControladorOpciones& c) {
    // These paths and the slot names below must match the nodes made by ConstruirMenuOpciones; the
    // results are used without a null check.
    Node* lista = raiz.find("Ajustes/Scroll/Lista");
    Node* ventanas = raiz.find("VentanasInformativas/Ventanas");

    FilaCuenta(*lista->find("FilaCuenta"), c);
    OpcionCompartir(*lista->find("OpcionCompartir"), c);

    Node* conectar = Ventana(*ventanas, "Conectar con Facebook", "img/icon_red_social.svg",
                             "Conéctate con Facebook para ver tu perfil, compartir la app e invitar a tus amigos.");
    estilo::Boton(*conectar, "BtnConectar", "Conectarse con Facebook", Rect::centered(0, -200, 760, 140),
                  [&c] { c.ConectarseFB(); }, "", kAzulSocial);
    // The controller opens this window in place of sharing or the friends list when nobody is
    // signed in.
    c.ventanaContectarFB = conectar;

    Node* amigos = Ventana(*ventanas, "Amigos", "img/icon_amigos.svg",
                           "Medita en compañía: invita a tus amigos a Velunora o comparte la app con ellos.");
    auto& panel = amigos->add<AmigosFacebook>();
    Node* contenido = amigos->add_child("Contenido");
    contenido->rect = Rect::centered(0, -420, 780, 300);
    Node* plantilla = contenido->add_child("PlantillaAmigo");
    plantilla->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 780, 110);
    plantilla->add<Image>(kFila, 40).raycast_target = false;
    estilo::Etiqueta(*plantilla, "Nombre", "", Rect::at({0, 0.5f}, {0, 0.5f}, 40, 0, 700, 80), 42, estilo::kTinta,
                     HAlign::Left);
    // The template stays hidden; the panel gets it together with the node that holds it.
    plantilla->set_active(false);
    panel.plantillaAmigo = plantilla;
    panel.content = contenido;
    // c.mensaje is still null while this is built, so the lambda keeps the controller and reads
    // the pointer when an invitation has gone out.
    panel.onInvitacionEnviada = [&c] {
        if (c.mensaje) c.mensaje->Mostrar("¡Invitación enviada!", "Gracias por invitar a tus amigos a Velunora.");
    };
    panel.onSinNavegador = [&c] { c.MostrarSinNavegador(); };
    estilo::Boton(*amigos, "BtnInvitar", "Invitar amigos", Rect::centered(0, -150, 720, 140),
                  [&panel] { panel.OnBtnInvitarAmigos(); }, "img/icon_amigos.svg");
    // Unlike the "Compartir" row, this share ends by calling OnBtnRegresarVentaInformativa and
    // doesn't go through the daily feather bonus.
    estilo::Boton(*amigos, "BtnCompartir", "Compartir Velunora", Rect::centered(0, -320, 720, 140),
                  [&c] { c.OnBtnCompartir(); }, "img/icon_compartir.svg", Color::rgb(0xFFFFFF, 0.16f));

    Node* filaAmigos = lista->find("FilaAmigos");
    // The window's pointer is captured by value because the local variable is gone by the time of
    // the press. Signed out, the controller keeps this window in reserve, shows the connect window
    // first and swaps them once the sign-in completes.
    Boton(*filaAmigos, [&c, amigos] { c.OnBtnVerAmigosFB(amigos); });
    IconoYTexto(*filaAmigos, "Amigos", "img/icon_amigos.svg");
    Chevron(*filaAmigos);
}
