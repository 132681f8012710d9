#include "shell/controlador_splash.h"

#include "catalogue/cache_audio.h"

#include "platform/engine/engine.h"
#include "platform/services.h"
#include "shell/services/controlador_facebook.h"
#include "shell/services/controlador_notificaciones.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"

using platform::Vec3;

namespace {

const char* SiguientePantalla() {
    if (DatosJuego::mostrarPrimeraVez()) return "RegistroTutorial";
    // Back from the network's sign-in page, which the browser left the
    // options for: the options again, to finish it there.
    if (ControladorFacebook::LogInDeVueltaEn("MenuOpciones")) return "MenuOpciones";
    return "MainMenu";
}

}  // namespace

void ControladorSplash::start() {
    platform::engine().set_target_frame_rate(60);
    ControladorNotificaciones::Init();
    ControladorFacebook::Inicializar();
    (void)DatosJuego::datosMeditaciones();
    // Nothing downloads yet: whatever part a killed run left and nothing can
    // resume goes now.
    CacheAudio::BarrerTemporales();

    // The tween runner outlives this screen, so the step goes through a guard;
    // the move reads the first-run flag when it happens, not now.
    auto w = watch();
    CustomTweens::AnimarVector3(Vec3{1, 1, 1}, Vec3{1.2f, 1.2f, 1.2f}, 2.0f, [this, w](Vec3 v, bool terminado) {
        if (!w.alive()) return;
        if (logoTransform) logoTransform->rect.local_scale = v;
        if (terminado) platform::engine().load_screen(SiguientePantalla());
    });
}
