/*
 * Builds the small node trees that layouts are put together from: each function adds a named child
 * to the given parent, sets its rectangle, attaches its components and returns the node for
 * further wiring. Button parts are sized as fractions of size_delta, so a button needs a
 * fixed-size rectangle, not a stretched one. The loading ring moves by turning its own node, which
 * carries the dots along.
 */
#include "ui/estilo.h"

#include <cmath>

#include "platform/engine/button.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/services.h"

using namespace platform;

namespace {

// Turns its node steadily while it is shown.
class Giro : public Component {
public:
    float gradosPorSegundo = -300;
    void update() override {
        // fmod keeps the angle within one turn, so it doesn't lose float precision over time: -358
        // less a 5 degree step gives -363, stored as -3.
        node().rect.rotation.z = std::fmod(node().rect.rotation.z + gradosPorSegundo * engine().delta_time(), 360.0f);
        engine().request_redraw();
    }
    bool animating() const override { return active_and_enabled(); }
};

}  // namespace

namespace estilo {

Node* Fondo(Node& padre, const std::string& sprite) {
    Node* n = padre.add_child("Fondo");
    n->rect = Rect::stretch();
    n->add<Image>(Sprite::named(sprite));
    return n;
}

Node* Dibujo(Node& padre, const std::string& nombre, const std::string& sprite, const Rect& rect) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    auto& img = n->add<Image>(Sprite::named(sprite));
    img.preserve_aspect = true;
    img.raycast_target = false;
    return n;
}

Node* Etiqueta(Node& padre, const std::string& nombre, const std::string& texto, const Rect& rect, float tam,
               Color color, HAlign align, bool negrita) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    auto& t = n->add<Text>(texto, tam, color, align);
    t.bold = negrita;
    return n;
}

Node* Boton(Node& padre, const std::string& nombre, const std::string& texto, const Rect& rect,
            std::function<void()> alPulsar, const std::string& icono, Color fondo) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    // Half the height as corner radius gives fully round ends.
    n->add<Image>(fondo, rect.size_delta.y * 0.5f);
    n->add<Button>(std::move(alPulsar));
    float h = rect.size_delta.y;
    float left = 0;
    if (!icono.empty()) {
        Node* i = n->add_child("Icono");
        // For a height of 130 the icon starts at 39 and is 78 wide, so it ends at 117, which is
        // the 0.9 h kept in left.
        i->rect = Rect::at({0, 0.5f}, {0, 0.5f}, h * 0.3f, 0, h * 0.6f, h * 0.6f);
        auto& img = i->add<Image>(Sprite::named(icono));
        img.raycast_target = false;
        left = h * 0.9f;
    }
    Node* l = n->add_child("Texto");
    l->rect = Rect::stretch();
    l->rect.anchored_position = {left * 0.5f, 0};
    // Narrowing by left plus 0.4 h and shifting by half of left keeps 0.2 h free at both ends,
    // after the icon if there is one.
    l->rect.size_delta = {-left - h * 0.4f, 0};
    auto& t = l->add<Text>(texto, h * 0.38f, kTinta, HAlign::Center);
    t.bold = true;
    return n;
}

Node* BotonIcono(Node& padre, const std::string& nombre, const std::string& icono, const Rect& rect,
                 std::function<void()> alPulsar) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    // Half the width as radius makes a circle only when rect is square.
    n->add<Image>(Color::rgb(0xFFFFFF, 0.14f), rect.size_delta.x * 0.5f);
    n->add<Button>(std::move(alPulsar));
    Node* i = n->add_child("Icono");
    i->rect = Rect::stretch();
    // Taking 36% off each side leaves a centred icon at 64% of the button.
    i->rect.size_delta = {-rect.size_delta.x * 0.36f, -rect.size_delta.y * 0.36f};
    auto& img = i->add<Image>(Sprite::named(icono));
    img.raycast_target = false;
    return n;
}

Node* BotonRegresar(Node& padre, std::function<void()> alPulsar, bool grande) {
    const Rect rect =
        grande ? Rect::at({0, 1}, {0, 1}, 50, -70, 140, 140) : Rect::at({0, 1}, {0, 1}, 40, -64, 124, 124);
    Node* n = BotonIcono(padre, "BtnRegresar", "img/icon_back.svg", rect, std::move(alPulsar));
    n->get<Button>()->shortcuts = {Key::Back};
    return n;
}

// The dots are laid out around the node's centre, so rect needs a centred pivot for the ring to
// turn in place.
Node* AnilloCarga(Node& padre, const Rect& rect, float radio, float punto) {
    Node* anillo = padre.add_child("Anillo");
    anillo->rect = rect;
    anillo->add<Giro>();
    constexpr int kPuntos = 8;
    for (int i = 0; i < kPuntos; ++i) {
        // Dots sit 45 degrees apart: dot 0 at (radio, 0), dot 2 at (0, radio). Their opacity falls
        // from 1 to 0.3.
        float a = float(i) * 2.0f * 3.14159265f / kPuntos;
        Node* p = anillo->add_child("Punto" + std::to_string(i));
        p->rect = Rect::centered(radio * std::cos(a), radio * std::sin(a), punto, punto);
        // A fading tail shows which way the ring turns.
        p->add<Image>(Color::rgb(0xF3C969, 1.0f - 0.1f * float(i)), punto / 2).raycast_target = false;
    }
    return anillo;
}

}  // namespace estilo
