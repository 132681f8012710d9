/*
 * Fills the main menu from the stored game state when it starts, then answers its buttons by
 * loading another screen, switching the sound or moving the angel. The angel's animation is a loop
 * of two methods: OnBtnAngel plays "look-up", and the listener added in start() brings back "idle"
 * when that completes.
 */
#include "shell/controlador_main_menu.h"

#include "platform/engine/armature.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "shell/audio_background.h"
#include "shell/aviso_almacen.h"
#include "state/datos_juego.h"
#include "ui/mensaje_pop_up.h"

using platform::AnimationEvent;
using platform::Armature;
using platform::FadeOutMode;

void ControladorMainMenu::start() {
    if (angelAnimation) {
        // The listener holds a bare `this`, so the watch lets it skip a completion that arrives
        // after this component is gone.
        auto w = watch();
        angelAnimation->add_event_listener(Armature::kComplete,
                                           [this, w](const std::string& type, const AnimationEvent& e) {
                                               if (w.alive()) OnAnimationComplete(type, e);
                                           });
    }
    AudioBackground::Play();
    ActualizarIconoAudio();
    // The level index counts from 0; the screen counts from 1.
    if (txtNivel) txtNivel->content = std::to_string(DatosJuego::ObtenerNivel() + 1);
    if (cantPlumas) cantPlumas->content = std::to_string(DatosJuego::numPlumas());
    // Never shown empty nor full.
    if (progresoNivel) progresoNivel->fill_amount = 0.1f + 0.8f * DatosJuego::ObtenerProgresoNivel();
    // Shows one warning at most; a second trouble waits for a later call.
    AvisoAlmacen::Avisar(mensajeAlmacen);
}

void ControladorMainMenu::OnBtnMeditaciones() { platform::engine().load_screen("MenuMeditaciones"); }
void ControladorMainMenu::OnBtnMsjAngelical() { platform::engine().load_screen("MensajeAngelical"); }
void ControladorMainMenu::OnBtnNivel() { platform::engine().load_screen("Niveles"); }
void ControladorMainMenu::OnBtnOpciones() { platform::engine().load_screen("MenuOpciones"); }

void ControladorMainMenu::OnBtnDiario() { platform::engine().load_screen("Diario"); }

void ControladorMainMenu::OnBtnAudio() {
    // The setting is flipped first because the mute and the icon are both worked out from its new
    // value.
    DatosJuego::setAudioPrendido(!DatosJuego::audioPrendido());
    AudioBackground::setMute(!DatosJuego::audioPrendido());
    ActualizarIconoAudio();
}

void ControladorMainMenu::OnBtnAngel() {
    if (angelAnimation) angelAnimation->fade_in("look-up", 0, 1, 0, "", FadeOutMode::SameLayerAndGroup);
}

void ControladorMainMenu::OnAnimationComplete(const std::string&, const AnimationEvent& eventObject) {
    // The listener hears of other animations completing too; without this test the end of "idle"
    // would start it again.
    if (eventObject.state_name != "look-up" || !angelAnimation) return;
    angelAnimation->fade_in("idle", -1, 0, 0, "", FadeOutMode::SameLayerAndGroup);
}

void ControladorMainMenu::ActualizarIconoAudio() {
    if (!audio) return;
    // Taken from the stored setting rather than from the tap, so start() and OnBtnAudio can share
    // it.
    audio->sprite = DatosJuego::audioPrendido() ? audioOn : audioOff;
    platform::engine().request_redraw();
}
