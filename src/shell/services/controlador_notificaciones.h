#pragma once

#include "platform/engine/component.h"
#include "platform/engine/kept_object.h"

// The reminder scheduler: one object kept across screens for the whole run,
// so it hears every pause of the app. The batch of reminders is scheduled
// when the app goes to the background and cancelled when it comes back.
class ControladorNotificaciones : public platform::Component {
public:
    static constexpr const char* CHANNEL_ID_DEFAULT = "zivov_default_channel_id";
    static constexpr const char* CHANNEL_ID_MAX_PRIORITY = "zivov_high_priority_channel_id";
    static constexpr const char* CHANNEL_ID_LOW_PRIORITY = "zivov_low_priority_channel_id";
    static constexpr const char* CHANNEL_ID_CUSTOM_SOUND = "zivov_custom_sound_channel_id";
    // Reminders use the ids 0 .. kMaxRecordatorios - 1.
    static constexpr int kMaxRecordatorios = 14;

    // The scheduler, created (and kept across screens) on first use.
    static ControladorNotificaciones* instancia();
    // Creates the scheduler and the four channels.
    static void Init();

    // Cancels the pending reminders and schedules the next ones from the
    // stored settings.
    void CrearNotificaciones();

    // The pending reminders were lost (a damaged file on the desktop): a
    // batch from the settings takes their place.
    static void ReponerPerdidas();

    void on_application_pause(bool paused) override;

    // A batch has been scheduled since the app last came to the foreground.
    static inline bool notificacionesCreadas = false;

private:
    void LimpiarNotificaciones();

    static platform::KeptObject<ControladorNotificaciones> _instancia;
};
