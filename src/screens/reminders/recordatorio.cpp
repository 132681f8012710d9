/*
 * Edits the daily reminder's settings. start() loads the stored values into the controls; after
 * that the weekday toggles and horaRecordatorio hold unsaved edits until OnBtnGuardar stores them
 * and has the notifications created. The switch is the exception, as its state is stored at each
 * change. The confirmation line is shared by Confirmar and QuitarConfirmacion, which both stop a
 * running fade through `desvanecer` before touching it.
 */
#include "screens/reminders/recordatorio.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/engine/toggle.h"
#include "platform/log.h"
#include "platform/services.h"
#include "shell/services/controlador_notificaciones.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"
#include "ui/slider_opciones.h"

using platform::DateTime;
using platform::Node;

namespace {
// Toggle k (Monday = 0) stands for the weekday k + 1 of the stored string,
// whose character 0 is Sunday.
int CaracterDeDia(int k) { return (k + 1) % 7; }
}  // namespace

void Recordatorio::start() {
    const bool activo = DatosJuego::recordatorioActivo();
    MostrarFilas(activo);
    if (sliderRecordatorio) {
        // The position is set before the callback is hooked, so loading the stored state does not
        // run OnActivarRecordatorio.
        sliderRecordatorio->setEstado(activo);
        sliderRecordatorio->onCambioEstado =
            platform::guarded(watch(), [this](bool estado) { OnActivarRecordatorio(estado); });
    }
    SetearDiasGuardados();
    // The date is only a filler; the hour and minute come from the store.
    horaRecordatorio = {1970, 1, 1, DatosJuego::horaNotificacion(), DatosJuego::minutoNotificacion(), 0};
    MostrarHora();
}

void Recordatorio::MostrarFilas(bool activo) {
    if (horaRecordatorioView) horaRecordatorioView->set_active(activo);
    if (diasRecordatorioView) diasRecordatorioView->set_active(activo);
    platform::engine().request_redraw();
}

void Recordatorio::MostrarHora() {
    if (!textoHora) return;
    char hhmm[32];
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", horaRecordatorio.hour, horaRecordatorio.minute);
    textoHora->content = std::string(hhmm) + " hrs.";
    platform::engine().request_redraw();
}

void Recordatorio::OnActivarRecordatorio(bool activo) {
    MostrarFilas(activo);
    DatosJuego::setRecordatorioActivo(activo);
    // A confirmation of the last save no longer says what the switch does.
    QuitarConfirmacion();
}

void Recordatorio::SetearDiasGuardados() {
    const std::string dias = DatosJuego::diasSemana();
    for (int k = 0; k < 7; ++k) {
        std::size_t i = std::size_t(CaracterDeDia(k));
        // A stored string that is too short leaves the days it lacks switched off. "1100000" turns
        // on Sunday and Monday, the last toggle and the first.
        if (diasSemana[k]) diasSemana[k]->set_on_without_notify(i < dias.size() && dias[i] == '1');
    }
}

void Recordatorio::OnBtnGuardar() {
    // Starts with all days off and marks those whose toggle is on, through the same mapping
    // SetearDiasGuardados reads with, so a save and a load give the same days.
    std::string dias(7, '0');
    for (int k = 0; k < 7; ++k)
        if (diasSemana[k] && diasSemana[k]->is_on()) dias[std::size_t(CaracterDeDia(k))] = '1';
    DatosJuego::setDiasSemana(dias);
    DatosJuego::setHoraNotificacion(horaRecordatorio.hour);
    DatosJuego::setMinutoNotificacion(horaRecordatorio.minute);
    // Takes no arguments, so the choices are stored before it is called.
    ControladorNotificaciones::instancia()->CrearNotificaciones();
    Confirmar(DatosJuego::recordatorioActivo() ? "Recordatorios guardados" : "Recordatorios desactivados");
}

void Recordatorio::QuitarConfirmacion() {
    // The fade has to stop first: its next step would write its own alpha over the 0 set below.
    CustomTweens::DetenerAnimacion(desvanecer);
    desvanecer = {};
    if (!confirmacion) return;
    confirmacion->color.a = 0;
    platform::engine().request_redraw();
}

void Recordatorio::Confirmar(const std::string& texto) {
    if (!confirmacion) return;
    CustomTweens::DetenerAnimacion(desvanecer);
    confirmacion->content = texto;
    // Fully shown through the fade's delay, also after an earlier one faded.
    confirmacion->color.a = 1;
    // Waits 1.6 s, then takes the alpha from 1 to 0 in 0.6 s. The handle is kept so that a new
    // save or a change of the switch can stop it, and is cleared once the fade has ended.
    desvanecer = CustomTweens::AnimarValor(1, 0, 0.6f,
                                           platform::guarded(watch(),
                                                             [this](float a, bool terminado) {
                                                                 confirmacion->color.a = a;
                                                                 if (terminado) desvanecer = {};
                                                             }),
                                           1.6f);
}

void Recordatorio::OnBtnSetearHora(Node& btn) {
    platform::TimePicker* selector = platform::services().time_picker;
    if (!selector) {
        platform::log("No hay selector de hora");
        return;
    }
    selector->show(GetScreenRect(btn), horaRecordatorio,
                   platform::guarded(watch(),
                                     [this, selector](std::int64_t valor) {
                                         // Changes only the edited time and its text; nothing is
                                         // stored until OnBtnGuardar.
                                         horaRecordatorio = selector->to_date_time(valor);
                                         MostrarHora();
                                     }),
                   [] {});
}

platform::ScreenRect Recordatorio::GetScreenRect(const Node& objeto) {
    platform::Engine& engine = platform::engine();
    platform::Affine m = objeto.local_to_canvas();
    // Canvas units per local unit on each axis, then pixels.
    const float escala = engine.canvas_scale();
    // The length of each transformed axis gives its scale whatever the node's rotation. The result
    // is an upright rectangle of the node's size, not the outline of a rotated one.
    const float sx = std::hypot(m.a, m.b) * escala, sy = std::hypot(m.c, m.d) * escala;
    const platform::Vec2 tam = objeto.size();
    const float w = tam.x * sx, h = tam.y * sy;
    // The pivot on the screen, y from the top.
    const platform::Vec2 p = engine.canvas_to_pixel(objeto.canvas_position());
    // Steps back from the pivot to the top-left corner. The pivot's y counts from the bottom while
    // pixels count from the top, hence 1 - y. With pivot (1, 0.5) at pixel (1000, 400) and a size
    // of 360 by 120, the corner is (640, 340).
    return {p.x - objeto.rect.pivot.x * w, p.y - (1 - objeto.rect.pivot.y) * h, w, h};
}
