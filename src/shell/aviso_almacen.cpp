/*
 * Turns the store's status into at most one message per call, remembering each kind told in a flag
 * that lasts the whole run.
 */
#include "shell/aviso_almacen.h"

#include "platform/preference_store.h"
#include "platform/services.h"
#include "ui/mensaje_pop_up.h"

bool AvisoAlmacen::Avisar(MensajePopUp* ventana) {
    platform::PreferenceStore* prefs = platform::services().preferences;
    if (!prefs || !ventana) return false;
    const platform::PreferenceStatus estado = prefs->status();
    if (!estado.saving && !avisadoSinGuardar) {
        // Set only once there is a window to show it in, so a call without one does not use up the
        // warning.
        avisadoSinGuardar = true;
        // Read but not writable: what is shown is the stored progress.
        ventana->Mostrar("No se puede guardar",
                         estado.read_only
                             ? "Tu progreso guardado está a salvo, pero en este dispositivo no se puede guardar nada "
                               "nuevo. Revisa que quede espacio libre: lo que logres ahora se perderá al cerrar la app."
                             : "Tu progreso no se está guardando en este dispositivo. Revisa que quede espacio "
                               "libre: lo que logres ahora se perderá al cerrar la app.");
        return true;
    }
    // Also reached when saving fails but was already told. The status is read afresh on each call,
    // so a store that stops saving later is still reported.
    if (estado.was_reset && !avisadoReinicio) {
        avisadoReinicio = true;
        ventana->Mostrar("Progreso recuperado",
                         "Los datos guardados en este dispositivo estaban dañados. Recuperamos todo lo que se "
                         "pudo leer; lo demás empieza de nuevo.");
        return true;
    }
    return false;
}
