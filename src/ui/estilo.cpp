#include "ui/estilo.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"

using namespace platform;

namespace estilo {

Node* Fondo(Node& padre, const std::string& sprite) {
    Node* n = padre.add_child("Fondo");
    n->rect = Rect::stretch();
    n->add<Image>(Sprite::named(sprite));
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
    n->add<Image>(fondo, rect.size_delta.y * 0.5f);
    n->add<Button>(std::move(alPulsar));
    float h = rect.size_delta.y;
    float left = 0;
    if (!icono.empty()) {
        Node* i = n->add_child("Icono");
        i->rect = Rect::at({0, 0.5f}, {0, 0.5f}, h * 0.3f, 0, h * 0.6f, h * 0.6f);
        auto& img = i->add<Image>(Sprite::named(icono));
        img.raycast_target = false;
        left = h * 0.9f;
    }
    Node* l = n->add_child("Texto");
    l->rect = Rect::stretch();
    l->rect.anchored_position = {left * 0.5f, 0};
    l->rect.size_delta = {-left - h * 0.4f, 0};
    auto& t = l->add<Text>(texto, h * 0.38f, kTinta, HAlign::Center);
    t.bold = true;
    return n;
}

Node* BotonIcono(Node& padre, const std::string& nombre, const std::string& icono, const Rect& rect,
                 std::function<void()> alPulsar) {
    Node* n = padre.add_child(nombre);
    n->rect = rect;
    n->add<Image>(Color::rgb(0xFFFFFF, 0.14f), rect.size_delta.x * 0.5f);
    n->add<Button>(std::move(alPulsar));
    Node* i = n->add_child("Icono");
    i->rect = Rect::stretch();
    i->rect.size_delta = {-rect.size_delta.x * 0.36f, -rect.size_delta.y * 0.36f};
    auto& img = i->add<Image>(Sprite::named(icono));
    img.raycast_target = false;
    return n;
}

}  // namespace estilo
