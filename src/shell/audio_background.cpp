/*
 * Plays the menus' music through a single player that is made on demand and reached by static
 * functions. They get its source from one helper, which yields null when there is no player or no
 * audio, and then they leave the sound alone. Fading in and fading out share one animation handle,
 * so starting either stops the other before it can touch the volume again.
 */
#include "shell/audio_background.h"

#include "platform/engine/engine.h"
#include "platform/engine/kept_object.h"
#include "platform/engine/node.h"
#include "platform/services.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"

namespace {

// The volume of a newly made player, which lasts until setVolume or a fade replaces it.
constexpr float kVolumenInicial = 0.35f;
constexpr float kVolumenNormal = 0.5f;
constexpr float kDuracionFundido = 0.75f;
constexpr const char* kClip = "audio/fondo_musica.ogg";

// Asking for the source can create the player, so even setMute or setVolume may be what brings it
// into being.
platform::AudioSource* Fuente() {
    AudioBackground* a = AudioBackground::instancia();
    return a ? a->audioSource.get() : nullptr;
}

}  // namespace

void ConstruirAudioBackground(platform::Node& raiz) {
    auto& reproductor = raiz.add<AudioBackground>();
    platform::AudioSourceFactory* fabrica = platform::services().audio;
    // The component stays in place without a source, so instancia() still finds a player on a
    // platform with no audio.
    if (!fabrica) return;
    reproductor.audioSource = fabrica->create();
    // The source loops by itself and stays stopped until Play().
    reproductor.audioSource->load(kClip);
}

AudioBackground* AudioBackground::instancia() {
    return _instancia.get_or_make([]() -> AudioBackground* {
        platform::Node* objeto = platform::engine().instantiate(kPlantillaAudioBackground);
        if (!objeto) return nullptr;
        AudioBackground* nuevo = objeto->get<AudioBackground>();
        if (!nuevo) {
            // A template without the component is of no use here, so its node is removed rather
            // than left behind in the engine.
            objeto->destroy();
            return nullptr;
        }
        if (platform::AudioSource* s = nuevo->audioSource.get()) {
            s->set_volume(kVolumenInicial);
            // Applied before the player is handed out, so music switched off in the settings is
            // already muted at the first Play().
            s->set_mute(!DatosJuego::audioPrendido());
        }
        return nuevo;
    });
}

void AudioBackground::setMute(bool valor) {
    if (platform::AudioSource* s = Fuente()) s->set_mute(valor);
}

void AudioBackground::setVolume(float valor) {
    if (platform::AudioSource* s = Fuente()) s->set_volume(valor);
}

void AudioBackground::Play() {
    platform::AudioSource* s = Fuente();
    if (s && !s->is_playing()) s->play();
}

void AudioBackground::Pause(bool animado) {
    if (!animado) {
        if (platform::AudioSource* s = Fuente()) s->pause();
        return;
    }
    // A fade-in left running would keep raising the volume and unpause the source at its end.
    if (animacionVolumen.running()) CustomTweens::DetenerAnimacion(animacionVolumen);
    // The fade lives on the tween runner; a player destroyed meanwhile is
    // left alone rather than re-created by a late step.
    instancia();
    platform::Watch w = _instancia.watch();
    animacionVolumen = CustomTweens::AnimarValor(
        kVolumenNormal, 0.0f, kDuracionFundido,
        [w](float v, bool terminado) {
            // Checked first because setVolume() goes through instancia(), which would build a new
            // player.
            if (!w.alive()) return;
            setVolume(v);
            // Pausing waits for the last step, so the music is heard while it fades.
            if (terminado)
                if (platform::AudioSource* s = Fuente()) s->pause();
        },
        0, CustomTweens::Lineal);
}

void AudioBackground::UnPause(bool animado) {
    platform::AudioSource* s = Fuente();
    // Resumes before the fade, so the rise in volume can be heard.
    if (s) s->unpause();
    if (!animado) {
        // A faded pause leaves the volume at 0, so resuming without a fade has to restore it.
        setVolume(kVolumenNormal);
        return;
    }
    if (animacionVolumen.running()) CustomTweens::DetenerAnimacion(animacionVolumen);
    platform::Watch w = _instancia.watch();
    // Rises in a straight line from silence: halfway through, the volume is 0.25.
    animacionVolumen = CustomTweens::AnimarValor(
        0.0f, kVolumenNormal, kDuracionFundido,
        [w](float v, bool terminado) {
            if (!w.alive()) return;
            setVolume(v);
            // Again at the end, which changes nothing when it already plays.
            if (terminado)
                if (platform::AudioSource* f = Fuente()) f->unpause();
        },
        0, CustomTweens::Lineal);
}
