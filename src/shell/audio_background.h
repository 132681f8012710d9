#pragma once

#include <memory>

#include "platform/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/kept_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/watch.h"

namespace platform {
class Node;
}

// The menus' background music: one player made from the template
// "audioBackground" on first use, kept across screens. Callers only use the
// static operations and never hold the player.
class AudioBackground : public platform::Component {
public:
    // Set by the template, with its clip and playback settings; empty when
    // the platform has no audio, and then every operation does nothing.
    std::unique_ptr<platform::AudioSource> audioSource;

    // The player, made on first use and again if it was destroyed; nullptr
    // only when the template is missing.
    static AudioBackground* instancia();
    static void setMute(bool valor);
    static void setVolume(float valor);

    // Starts the music unless it already plays, so coming back to the main
    // menu does not restart it.
    static void Play();
    static void Pause(bool animado);
    static void UnPause(bool animado);

private:
    static inline platform::KeptObject<AudioBackground> _instancia;
    static inline platform::RoutineHandle animacionVolumen;
};

inline constexpr const char* kPlantillaAudioBackground = "audioBackground";

// The template's content: the player with a stopped, looping source of the
// menus' music.
void ConstruirAudioBackground(platform::Node& raiz);
