#include "shell/services/controlador_notificaciones.h"

#include "platform/engine/kept_object.h"
#include "platform/log.h"
#include "platform/notifications.h"
#include "platform/services.h"
#include "state/datos_juego.h"

platform::KeptObject<ControladorNotificaciones> ControladorNotificaciones::_instancia;

namespace {

constexpr const char* kTitulo = "¡Es tiempo de meditar!";
constexpr const char* kTexto = "Tus Ángeles esperan por ti.";
constexpr const char* kSonido = "notification_alert";

platform::Notifications* servicio() {
    platform::Notifications* n = platform::services().notifications;
    if (!n) platform::log("Sin servicio de notificaciones");
    return n;
}

// Sunday = 0 ... Saturday = 6, as the stored string is indexed.
bool DiaActivo(const std::string& dias, int diaSemana) { return dias[std::size_t(diaSemana)] == '1'; }

}  // namespace

ControladorNotificaciones* ControladorNotificaciones::instancia() {
    return &_instancia.get_or_create("ControladorNotificaciones");
}

void ControladorNotificaciones::Init() {
    (void)instancia();
    platform::Notifications* n = servicio();
    if (!n) return;
    using Canal = platform::NotificationChannel;
    // Only the last one carries reminders; the others are registered as the
    // app always has. The low-priority one has importance 5 as it always had.
    n->create_channel(Canal{CHANNEL_ID_DEFAULT, "Default", "Zivov Default Channel", 4, true, true, ""});
    n->create_channel(Canal{CHANNEL_ID_MAX_PRIORITY, "Max Priority", "Zivov Max Priority Channel", 4, true, true, ""});
    n->create_channel(Canal{CHANNEL_ID_LOW_PRIORITY, "Low Priority", "Zivov Low Priority Channel", 5, false, false, ""});
    n->create_channel(Canal{CHANNEL_ID_CUSTOM_SOUND, "Custom Sound", "Zivov Custom Sound Channel", 4, true, true,
                            kSonido, Canal::AudioContent::Unspecified});
    platform::log("Canales de notificaciones creados");
}

void ControladorNotificaciones::LimpiarNotificaciones() {
    platform::Notifications* n = servicio();
    if (!n) return;
    for (int id = 0; id < kMaxRecordatorios; ++id) n->cancel(id);
}

void ControladorNotificaciones::CrearNotificaciones() {
    platform::log("Creando Notificaciones");
    LimpiarNotificaciones();
    platform::Notifications* n = servicio();
    if (!n) return;
    std::string dias = DatosJuego::diasSemana();
    int hora = DatosJuego::horaNotificacion(), minuto = DatosJuego::minutoNotificacion();
    // The same times, for a device that also gets them from the server
    // while the app is closed; switched off, none.
    platform::WeeklyReminders semanales{{}, hora, minuto};
    for (int d = 0; DatosJuego::recordatorioActivo() && dias.size() >= 7 && d < 7; ++d)
        if (DiaActivo(dias, d)) semanales.weekdays.push_back(d);
    n->set_weekly_reminders(semanales);
    if (!DatosJuego::recordatorioActivo()) return;

    platform::DateTime ahora = platform::services().clock->now();
    // Without seven days, or without one day on, the scan would never find
    // fourteen slots: nothing is scheduled.
    bool algunDia = dias.size() >= 7 && dias.substr(0, 7).find('1') != std::string::npos;
    int count = 0;
    for (int d = 0; algunDia && count < kMaxRecordatorios; ++d) {
        platform::DateTime fire = ahora.plus_days(d);
        fire.hour = hora;
        fire.minute = minuto;
        fire.second = 0;
        // A slot in the current minute has already begun: strictly later only.
        if (fire > ahora && DiaActivo(dias, fire.weekday())) {
            n->schedule({count, CHANNEL_ID_CUSTOM_SOUND, kTitulo, kTexto, fire, kSonido, ""});
            ++count;
        }
    }
    if (!algunDia) platform::log("Recordatorios sin días: ninguno programado");
    notificacionesCreadas = true;
}

void ControladorNotificaciones::ReponerPerdidas() {
    platform::log("Recordatorios perdidos: se programan otra vez");
    instancia()->CrearNotificaciones();
}

void ControladorNotificaciones::on_application_pause(bool paused) {
    if (paused) {
        // A batch may already be pending, e.g. the reminder panel just saved.
        if (!notificacionesCreadas) CrearNotificaciones();
        return;
    }
    LimpiarNotificaciones();
    notificacionesCreadas = false;
}
