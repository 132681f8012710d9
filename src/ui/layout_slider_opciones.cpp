#include "ui/layout_slider_opciones.h"

#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "ui/estilo.h"
#include "ui/slider_opciones.h"

using namespace platform;

namespace {
constexpr float kAncho = 200;
constexpr float kAlto = 86;
constexpr float kPerilla = 78;
}  // namespace

SliderOpciones& ConstruirSliderOpciones(Node& padre, const std::string& nombre, Rect rect) {
    // The slider's own rectangle is the knob's travel, so the knob stays
    // under the finger; the pill reaches half a height beyond each end.
    Node* raiz = padre.add_child(nombre);
    rect.anchored_position.x += kAlto * 0.5f - kAlto * rect.pivot.x;
    rect.size_delta = {kAncho - kAlto, kAlto};
    raiz->rect = rect;
    auto& slider = raiz->add<Slider>();
    auto& so = raiz->add<SliderOpciones>();
    so.slider = &slider;

    Node* pista = raiz->add_child("Pista");
    pista->rect = Rect::stretch();
    pista->rect.size_delta = {kAlto, 0};
    pista->add<Image>(Color::rgb(0x0B0920, 0.55f), kAlto * 0.5f);

    // The fill's width is set by the switch: the anchors follow the value and
    // the size takes 100 units off per unit of value, which is what makes it
    // end under the knob's centre in an area 100 units wider than the travel.
    Node* area = raiz->add_child("AreaRelleno");
    area->rect = Rect::stretch();
    area->rect.pivot = {0, 0.5f};
    area->rect.size_delta = {100, 0};
    Node* relleno = area->add_child("Relleno");
    relleno->rect = Rect::stretch();
    relleno->rect.pivot = {0, 0.5f};
    relleno->rect.anchor_max.x = 0;
    Node* color = relleno->add_child("Color");
    color->rect = Rect::stretch();
    color->rect.size_delta = {kPerilla, kPerilla - kAlto};
    color->add<Image>(estilo::kOro, kPerilla * 0.5f).raycast_target = false;
    slider.fill = relleno;
    so.fill = relleno;

    Node* perilla = raiz->add_child("Perilla");
    perilla->rect = Rect::at({0, 0.5f}, {0.5f, 0.5f}, 0, 0, kPerilla, kPerilla);
    perilla->add<Image>(estilo::kTinta, kPerilla * 0.5f).raycast_target = false;
    slider.handle = perilla;

    Node* texto = estilo::Etiqueta(*raiz, "Texto", SliderOpciones::kTextoOff,
                                   Rect::at({0, 0.5f}, {1, 0.5f}, -kAlto * 0.5f - 24, 0, 110, kAlto), 40,
                                   estilo::kTintaSuave, HAlign::Right, true);
    texto->get<Text>()->wrap = false;
    so.texto = texto->get<Text>();

    slider.on_value_changed = [&so](float v) { so.OnValueChange(v); };
    slider.on_pointer_down_listener = [&so](const PointerEvent&) { so.OnPointerDown(); };
    slider.on_pointer_up_listener = [&so](const PointerEvent&) { so.OnPointerUp(); };
    return so;
}
