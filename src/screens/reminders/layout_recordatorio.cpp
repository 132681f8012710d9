/*
 * Builds the reminder panel as three cards stacked from the top of the window, followed by the
 * save button and a line for the confirmation. Each control's pointer goes into the Recordatorio
 * component added to the window, which fills in the stored values in its start(). Taps on the time
 * and save buttons call back into that component.
 */
#include "screens/reminders/layout_recordatorio.h"

#include "platform/engine/button.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/engine/toggle.h"
#include "screens/reminders/recordatorio.h"
#include "ui/estilo.h"
#include "ui/layout_slider_opciones.h"

using namespace platform;

namespace {

const Color kTarjeta = Color::rgb(0xFFFFFF, 0.10f);
constexpr float kAncho = 810;
constexpr float kDia = 94;

// Hangs a card from the top centre of `padre`; a more negative `y` sits lower. The caller keeps
// the spacing: the first card starts at -30 and is 250 tall, so it ends at -280, and the next
// starts at -310, a gap of 30. A card that changes height means moving those below it.
Node* Tarjeta(Node& padre, const std::string& nombre, float y, float alto) {
    Node* n = padre.add_child(nombre);
    n->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, y, kAncho, alto);
    // The background takes no taps; the controls on the card do.
    n->add<Image>(kTarjeta, 44).raycast_target = false;
    return n;
}

// A round weekday toggle: its initial on a faint disc, on a golden one
// while it is on.
Toggle& Dia(Node& padre, const std::string& nombre, const std::string& letra, float x) {
    Node* n = padre.add_child(nombre);
    n->rect = Rect::at({0, 1}, {0, 1}, x, -96, kDia, kDia);
    // A corner radius of half the side turns the square into a disc.
    n->add<Image>(Color::rgb(0xFFFFFF, 0.14f), kDia * 0.5f);
    auto& toggle = n->add<Toggle>();
    estilo::Etiqueta(*n, "Letra", letra, Rect::stretch(), 44, estilo::kTinta, HAlign::Center, true);
    // The golden disc covers the first letter, so the mark carries its own copy in a dark colour.
    // It ignores taps, leaving them to the toggle's disc beneath.
    Node* marca = n->add_child("Marca");
    marca->rect = Rect::stretch();
    marca->add<Image>(estilo::kOro, kDia * 0.5f).raycast_target = false;
    estilo::Etiqueta(*marca, "Letra", letra, Rect::stretch(), 44, estilo::kNoche, HAlign::Center, true);
    toggle.checkmark = marca;
    return toggle;
}

}  // namespace

Recordatorio& ConstruirRecordatorio(Node& ventana) {
    auto& r = ventana.add<Recordatorio>();

    // The switch.
    Node* activar = Tarjeta(ventana, "Activar", -30, 250);
    estilo::Dibujo(*activar, "Icono", "img/icon_campana.svg", Rect::at({0, 1}, {0, 1}, 36, -40, 80, 80));
    estilo::Etiqueta(*activar, "Titulo", "Aviso diario", Rect::at({0, 1}, {0, 1}, 140, -38, 300, 84), 46,
                     estilo::kTinta, HAlign::Left, true);
    estilo::Etiqueta(*activar, "Descripcion", "Un aviso los días y a la hora que elijas, aunque la app esté cerrada.",
                     Rect::at({0, 1}, {0, 1}, 40, -126, kAncho - 80, 96), 34, estilo::kTintaSuave, HAlign::Left);
    r.sliderRecordatorio =
        &ConstruirSliderOpciones(*activar, "SliderRecordatorio", Rect::at({1, 1}, {1, 0.5f}, -36, -80, 0, 0));

    // The weekdays, Monday first.
    Node* dias = Tarjeta(ventana, "DiasRecordatorio", -310, 240);
    estilo::Etiqueta(*dias, "Titulo", "Días", Rect::at({0, 1}, {0, 1}, 40, -20, 400, 64), 40, estilo::kTintaSuave,
                     HAlign::Left);
    // The order must stay Monday first: the index here is the one Recordatorio turns into a
    // position in the stored string.
    static const char* const kNombres[7] = {"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado", "Domingo"};
    // Wednesday is "X", as is usual in Spanish, to tell it from Tuesday's "M".
    static const char* const kLetras[7] = {"L", "M", "X", "J", "V", "S", "D"};
    // Shares what the seven discs leave free among the six gaps: (810 - 80 - 658) / 6 = 12. The
    // discs then start at 40, 146 and so on up to 676, and the last ends at 770, the same margin
    // of 40 from the right edge.
    const float margen = 40, hueco = (kAncho - 2 * margen - 7 * kDia) / 6;
    for (int k = 0; k < 7; ++k) r.diasSemana[k] = &Dia(*dias, kNombres[k], kLetras[k], margen + k * (kDia + hueco));
    // The whole card is handed over, as the switch shows and hides it along with the time card.
    // The save button belongs to neither, so it stays in reach with the reminder off.
    r.diasRecordatorioView = dias;

    // The time; the button opens the picker beside itself.
    Node* hora = Tarjeta(ventana, "HoraRecordatorio", -580, 190);
    estilo::Dibujo(*hora, "Icono", "img/icon_reloj.svg", Rect::at({0, 0.5f}, {0, 0.5f}, 36, 0, 80, 80));
    estilo::Etiqueta(*hora, "Titulo", "Hora", Rect::at({0, 0.5f}, {0, 0.5f}, 140, 0, 200, 80), 46, estilo::kTinta,
                     HAlign::Left, true);
    Node* btn = hora->add_child("BtnHora");
    btn->rect = Rect::at({1, 0.5f}, {1, 0.5f}, -36, 0, 360, 120);
    btn->add<Image>(estilo::kBoton, 60);
    // Passes its own node, from which the picker's position is worked out.
    btn->add<Button>([&r, btn] { r.OnBtnSetearHora(*btn); });
    // Left empty here; MostrarHora writes the time once the component starts.
    Node* texto = estilo::Etiqueta(*btn, "TextoHora", "", Rect::stretch(), 50, estilo::kTinta, HAlign::Center, true);
    texto->get<Text>()->wrap = false;
    r.textoHora = texto->get<Text>();
    r.horaRecordatorioView = hora;

    estilo::Boton(
        ventana, "BtnGuardar", "Guardar", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -840, 560, 130), [&r] { r.OnBtnGuardar(); },
        "img/icon_check.svg");
    Node* ok = estilo::Etiqueta(ventana, "Confirmacion", "", Rect::at({0.5f, 1}, {0.5f, 1}, 0, -990, kAncho, 70), 38,
                                estilo::kOro);
    r.confirmacion = ok->get<Text>();
    return r;
}
