/*
 * Builds one picker column in which a ScrollView takes the drags and wheel turns and has the panel
 * as its content, while ScrollInfinito manages the rows on that panel and tracks the centred
 * value. Only the fixed parts and the row template are made here. Siblings are added from back to
 * front: band, panel, shades, then the frame over the column.
 */
#include "ui/rueda.h"

#include <algorithm>

#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "ui/estilo.h"
#include "ui/scroll_infinito.h"
#include "ui/scroll_view_event_handler.h"

using namespace platform;

ScrollInfinito& ConstruirRueda(Node& padre, const std::string& nombre, const Rect& rect, int visibles,
                               std::vector<std::string> valores, int inicial) {
    const float alto = rect.size_delta.y;
    const float ancho = rect.size_delta.x;
    // visibles must be above zero. A height of 500 with 5 visible gives rows of 100.
    const float fila = alto / float(visibles);

    Node* col = padre.add_child(nombre);
    col->rect = rect;
    col->add<Image>(Color::rgb(0x0B0920, 0.35f), 36);
    auto& scroll = col->add<ScrollView>();
    scroll.wheel_step = fila;
    auto& s = col->add<ScrollInfinito>();

    Node* banda = col->add_child("Banda");
    banda->rect = Rect::stretch();
    // With both vertical anchors at the middle, the height comes from size_delta alone while the
    // width still follows the column.
    banda->rect.anchor_min.y = banda->rect.anchor_max.y = 0.5f;
    banda->rect.size_delta = {-16, fila - 8};
    banda->add<Image>(Color::rgb(0x5B4FB3, 0.55f), 26).raycast_target = false;

    Node* panel = col->add_child("Panel");
    panel->rect = Rect::stretch();
    panel->rect.anchor_min.y = panel->rect.anchor_max.y = 0.5f;
    panel->rect.size_delta = {0, 0};
    scroll.content = panel;

    // The rows away from the centre fade a little, as on a wheel.
    for (float lado : {1.0f, -1.0f}) {
        Node* sombra = col->add_child(lado > 0 ? "SombraArriba" : "SombraAbajo");
        sombra->rect = Rect::stretch();
        sombra->rect.anchor_min.y = sombra->rect.anchor_max.y = lado > 0 ? 1.0f : 0.0f;
        sombra->rect.pivot = {0.5f, lado > 0 ? 1.0f : 0.0f};
        // Each shade covers what lies beyond the centre row: (500 - 100) / 2 = 200 units.
        sombra->rect.size_delta = {0, (alto - fila) * 0.5f};
        sombra->add<Image>(Color::rgb(0x151233, 0.45f), 30).raycast_target = false;
    }

    Node* centro = col->add_child("Centro");
    centro->rect = Rect::centered(0, 0, ancho, fila);

    // Counted before valores is moved from below.
    const int cuantos = int(valores.size());
    s.panel = panel;
    s.centro = centro;
    s.velocidadSwap = 12;
    s.elementosVisbles = visibles;
    s.nombreElementos = std::move(valores);
    // The inner max keeps clamp's bounds in order for an empty list, giving index 0.
    s.indiceInicial = std::clamp(inicial, 0, std::max(0, cuantos - 1));
    s.textoPlantilla = [](Node& f) {
        f.rect = Rect::stretch();
        f.rect.anchor_min.y = f.rect.anchor_max.y = 0.5f;
        auto& t = f.add<Text>("", 64, estilo::kTinta, HAlign::Center);
        t.bold = true;
        t.wrap = false;
    };
    // The guard drops drag events that arrive once s is gone.
    auto w = s.watch();
    scroll.on_begin_drag_listener = guarded(w, [&s](const PointerEvent&) { s.Mover(true); });
    scroll.on_end_drag_listener = guarded(w, [&s](const PointerEvent&) { s.Mover(false); });

    Node* marco = padre.add_child("Marco" + nombre);
    marco->rect = col->rect;
    marco->rect.size_delta = {ancho, fila};
    // Assumes rect hangs from its top: lowering the frame by 200 in the same example puts it on
    // the centre row.
    marco->rect.anchored_position.y -= (alto - fila) * 0.5f;
    // Invisible, but it gives the pointer a surface to hit over the centre row.
    marco->add<Image>(Color{0, 0, 0, 0});
    marco->add<ScrollViewEventHandler>().scrollView = &scroll;
    return s;
}
