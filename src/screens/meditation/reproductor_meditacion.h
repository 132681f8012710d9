#pragma once

#include "catalogue/meditacion.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/sprite.h"
#include "platform/music_player.h"

namespace platform {
class Button;
class Image;
class Slider;
class Text;
}  // namespace platform
class ControladorMeditaciones;
class TemaMeditacion;

// The full-screen player of the meditations screen. It plays, pauses and
// resumes the meditation's track on the native music player (the catalogue
// loaded it; the player never loads or releases audio), shows the time left
// and a time bar, and when the track ends records the meditation, unlocks
// the next one and hands the rewards to the controller's pop-ups.
class ReproductorMeditacion : public platform::Component {
public:
    // ---- set by the layout --------------------------------------------------
    ControladorMeditaciones* controlador = nullptr;
    // Fill amount 0 to 1: the part of the track played.
    platform::Image* sliderTiempo = nullptr;
    // 0 to 1; its value-changed event is bound to OnVolumenChange.
    platform::Slider* sliderVolumen = nullptr;
    // Its click is bound to OnPlayPauseClick; the picture it shows is
    // `iconoPlayPause`, spPlay or spPause.
    platform::Button* btnPlayPause = nullptr;
    platform::Image* iconoPlayPause = nullptr;
    platform::Image* fondo = nullptr;
    platform::Sprite spPlay;
    platform::Sprite spPause;
    platform::Text* titulo = nullptr;
    platform::Text* descripcion = nullptr;
    // The time left, "mm:ss", counting down.
    platform::Text* tiempoTranscurrido = nullptr;

    // ---- state ----------------------------------------------------------------
    bool tocandoAudio = false;
    platform::TrackId audioId = 0;
    // Whole seconds, as the audio cache measured the track.
    float duracion = 0;
    // Off-screen to the right, where the panel is placed when first shown.
    platform::Vec2 posInicial{};
    // The theme is a record of the catalogue, which never replaces its
    // themes. The meditation is a copy: a merge of the server's list may
    // replace the catalogue's records while the track plays, and what the
    // player needs of it (its track and its stored flags, reached through
    // its identifiers) stays good in the copy.
    TemaMeditacion* tema = nullptr;
    Meditacion meditacion;

    // First activation: places the panel off-screen to the right.
    void start() override;
    // Moves the time bar and the time left while playing.
    void update() override;
    // The clock and the bar move by themselves while the track plays, so
    // the idle loop must keep drawing; paused, they stand still.
    bool animating() const override { return tocandoAudio && active_and_enabled(); }

    // Fills the panel and rewinds the track; playback waits for the button.
    void Mostrar(TemaMeditacion* pTema, const Meditacion* pMeditacion);
    void OnPlayPauseClick();
    void OnVolumenChange();
    // The native player's completion: the end of a meditation.
    void OnTerminarReproduccion(int val);
    // Stops the track and rewinds it; the close control also calls the
    // controller's OnBtnReproductorRegresar.
    void OnBtnCerrar();

private:
    void MostrarImagen(const platform::Sprite& sprite);
};
