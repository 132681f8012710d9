#include "screens/meditation/layout_reproductor.h"

#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/reproductor_meditacion.h"
#include "ui/estilo.h"

using namespace platform;

namespace {

constexpr float kMargen = 70;
constexpr float kBoton = 300;
constexpr float kHalo = kBoton + 120;
const Color kPista = Color::rgb(0xFFFFFF, 0.22f);

// A band across the panel, `margen` in from each side, hanging from the top
// (its top `desde` below the panel's top) or standing on the bottom (its
// centre `desde` above the panel's bottom).
Rect Franja(float desde, float alto, float margen, bool arriba) {
    Rect r;
    float y = arriba ? 1.0f : 0.0f;
    r.anchor_min = {0, y};
    r.anchor_max = {1, y};
    r.pivot = {0.5f, arriba ? 1.0f : 0.5f};
    r.anchored_position = {0, arriba ? -desde : desde};
    r.size_delta = {-2 * margen, alto};
    return r;
}

Node* Disco(Node& padre, const char* nombre, float lado, Color color) {
    Node* n = padre.add_child(nombre);
    n->rect = Rect::centered(0, 0, lado, lado);
    n->add<Image>(color, lado * 0.5f).raycast_target = false;
    return n;
}

}  // namespace

ReproductorMeditacion& ConstruirReproductor(Node& raiz, ControladorMeditaciones& c) {
    Node* panel = raiz.add_child("Reproductor");
    panel->rect = Rect::stretch();
    panel->add<Group>();
    auto& r = panel->add<ReproductorMeditacion>();
    r.controlador = &c;

    // The theme's picture covers the panel at its own proportions; narrower
    // screens lose a little of its sides. It also keeps presses off the
    // panels beneath.
    Node* fondo = panel->add_child("Fondo");
    fondo->rect = Rect::centered(0, 0, 1080, 1920);
    r.fondo = &fondo->add<Image>();
    Node* velo = panel->add_child("Velo");
    velo->rect = Rect::stretch();
    velo->add<Image>(Color::rgb(0x0B0920, 0.38f)).raycast_target = false;

    estilo::BotonIcono(*panel, "BtnCerrar", "img/icon_close.svg", Rect::at({1, 1}, {1, 1}, -40, -64, 124, 124),
                       [&r, &c] {
                           r.OnBtnCerrar();
                           c.OnBtnReproductorRegresar();
                       })
        ->get<Button>()
        ->shortcuts = {Key::Back, Key::MediaStop};

    estilo::Etiqueta(*panel, "Encabezado", "Meditación guiada", Franja(90, 70, 200, true), 36, estilo::kRosa);
    Node* titulo = estilo::Etiqueta(*panel, "Titulo", "", Franja(250, 190, kMargen, true), 72, estilo::kTinta,
                                    HAlign::Center, true);
    titulo->get<Text>()->valign = VAlign::Bottom;
    r.titulo = titulo->get<Text>();
    Node* raya = panel->add_child("Separador");
    raya->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -474, 160, 6);
    raya->add<Image>(estilo::kRosa, 3).raycast_target = false;
    Node* desc = estilo::Etiqueta(*panel, "Descripcion", "", Franja(512, 250, kMargen + 20, true), 44,
                                  estilo::kTintaSuave);
    desc->get<Text>()->valign = VAlign::Top;
    r.descripcion = desc->get<Text>();

    // The big round play/pause, in golden rings. The outer glow is the
    // button's own picture, so the rings and the face draw over it.
    Node* play = panel->add_child("BtnPlay");
    play->rect = Rect::centered(0, -130, kHalo, kHalo);
    play->add<Image>(Color::rgb(0xF3C969, 0.12f), kHalo * 0.5f);
    r.btnPlayPause = &play->add<Button>([&r] { r.OnPlayPauseClick(); });
    r.btnPlayPause->shortcuts = {Key::Space, Key::MediaPlayPause};
    Disco(*play, "Aro", kBoton + 40, Color::rgb(0xF3C969, 0.55f));
    Disco(*play, "Cara", kBoton, estilo::kBoton);
    Node* icono =
        estilo::Dibujo(*play, "Icono", "img/icon_play.svg", Rect::centered(0, 0, kBoton * 0.58f, kBoton * 0.58f));
    r.iconoPlayPause = icono->get<Image>();
    r.spPlay = Sprite::named("img/icon_play.svg");
    r.spPause = Sprite::named("img/icon_pause.svg");

    // Fifteen seconds back and on, either side of play.
    struct Salto {
        const char* nombre;
        const char* icono;
        float x, segundos;
    };
    for (const Salto& s : {Salto{"BtnAtras15", "img/icon_atras_15.svg", -1, -15},
                           Salto{"BtnAdelante15", "img/icon_adelante_15.svg", 1, 15}}) {
        Node* b = estilo::BotonIcono(*panel, s.nombre, s.icono, Rect::centered(s.x * (kHalo / 2 + 105), -130, 150, 150),
                                     [&r, segundos = s.segundos] { r.OnSaltar(segundos); });
        estilo::Etiqueta(*b, "Texto", "15", Rect::stretch(), 36, estilo::kTinta, HAlign::Center, true)
            ->get<Text>()
            ->wrap = false;
    }

    // Shown when the meditation was left midway: one click goes on from there.
    Node* continuar = estilo::Boton(*panel, "BtnContinuar", "Continuar", Franja(770, 96, 180, true),
                                    [&r] { r.OnBtnContinuar(); }, "", Color::rgb(0xFFFFFF, 0.16f));
    r.btnContinuar = continuar;
    r.txtContinuar = continuar->find("Texto") ? continuar->find("Texto")->get<Text>() : nullptr;
    continuar->set_active(false);

    // The time bar fills from the left as the track plays.
    Node* barra = panel->add_child("BarraTiempo");
    barra->rect = Franja(520, 18, kMargen + 20, false);
    barra->add<Image>(kPista, 9).raycast_target = false;
    Node* progreso = barra->add_child("Progreso");
    progreso->rect = Rect::stretch();
    auto& relleno = progreso->add<Image>(estilo::kOro, 9);
    relleno.raycast_target = false;
    relleno.fill_amount = 0;
    r.sliderTiempo = &relleno;
    // A band taller than the bar takes the clicks and drags that seek.
    Node* buscar = barra->add_child("Buscar");
    buscar->rect = Rect::stretch();
    buscar->rect.size_delta = {0, 90};
    buscar->add<Image>(Color{0, 0, 0, 0});
    auto& buscador = buscar->add<Slider>();
    buscador.on_value_changed = [&r](float v) { r.OnBuscar(v); };
    r.sliderBuscar = &buscador;

    Node* tiempo = estilo::Etiqueta(*panel, "TxtTiempo", "00:00", Franja(430, 90, kMargen, false), 72, estilo::kTinta,
                                    HAlign::Center, true);
    tiempo->get<Text>()->wrap = false;
    r.tiempoTranscurrido = tiempo->get<Text>();
    estilo::Etiqueta(*panel, "EtiquetaTiempo", "tiempo restante", Franja(364, 50, kMargen, false), 34,
                     estilo::kTintaSuave);

    // Volume: quiet on the left, loud on the right.
    Node* volumen = panel->add_child("Volumen");
    volumen->rect = Franja(190, 120, kMargen, false);
    estilo::Dibujo(*volumen, "Bajo", "img/icon_sonido_off.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 0, 0, 84, 84));
    estilo::Dibujo(*volumen, "Alto", "img/icon_sonido_on.svg", Rect::at({1, 0.5f}, {1, 0.5f}, 0, 0, 84, 84));
    Node* deslizador = volumen->add_child("SliderVolumen");
    deslizador->rect = Rect::stretch();
    deslizador->rect.size_delta = {-2 * 124, 0};
    // The bar itself is thin; the whole band takes the finger.
    deslizador->add<Image>(Color{0, 0, 0, 0});
    auto& slider = deslizador->add<Slider>();
    Node* pista = deslizador->add_child("Pista");
    pista->rect = Rect::stretch();
    pista->rect.anchor_min.y = pista->rect.anchor_max.y = 0.5f;
    pista->rect.size_delta = {0, 14};
    pista->add<Image>(kPista, 7).raycast_target = false;
    Node* lleno = deslizador->add_child("Relleno");
    lleno->rect = Rect::stretch();
    lleno->rect.anchor_min.y = lleno->rect.anchor_max.y = 0.5f;
    lleno->rect.size_delta = {0, 14};
    lleno->add<Image>(estilo::kRosa, 7).raycast_target = false;
    Node* asa = deslizador->add_child("Asa");
    asa->rect = Rect::centered(0, 0, 60, 60);
    asa->add<Image>(estilo::kTinta, 30).raycast_target = false;
    slider.fill = lleno;
    slider.handle = asa;
    slider.set_value_without_notify(0.5f);
    slider.on_value_changed = [&r](float) { r.OnVolumenChange(); };
    r.sliderVolumen = &slider;

    // Shown by the controller; the first showing places it (see start()).
    panel->set_active(false);
    return r;
}
