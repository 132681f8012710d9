#pragma once

#include "catalogue/meditacion.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/sprite.h"
#include "platform/media_session.h"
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
    // Over the time bar, 0 to 1: a click or a drag seeks (OnBuscar).
    platform::Slider* sliderBuscar = nullptr;
    // "Continuar en mm:ss": shown by Mostrar when the meditation was left
    // midway; its click is bound to OnBtnContinuar.
    platform::Node* btnContinuar = nullptr;
    platform::Text* txtContinuar = nullptr;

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

    // ---- beyond the phone: seeking and picking up where it was left --------
    // Moves the track to this fraction of its length, playing or not.
    void OnBuscar(float fraccion);
    // Moves the track by this many seconds (the ±15 s buttons).
    void OnSaltar(float segundos);
    // Seeks to where the meditation was left and plays from there.
    void OnBtnContinuar();
    // Where the meditation was left, in whole seconds; 0 when it was never
    // left midway or was played to its end. Kept under ClavePosicion().
    static int PosicionGuardada(const Meditacion& m);
    static std::string ClavePosicion(const Meditacion& m);
    // How often a playing track's place is kept, in seconds of playback, so
    // a closed window loses no more than that.
    static constexpr int kCadaSegundos = 5;
    void on_application_pause(bool pausada) override;

    // ---- beyond the phone: the system's media controls ------------------------
    // Open from Mostrar until it is closed or played to its end; closed, the
    // controls show nothing playing and their requests go nowhere.
    bool Abierto() const { return abierto_; }
    // What the controls ask, as the panel's own buttons would do it: play
    // and pause, stop as the close control, seeks as the time bar.
    void OnOrdenSesion(const platform::MediaSession::Request& orden);
    void on_destroy() override;

private:
    // The slider's level to the track and the controls.
    void AplicarVolumen();
    // Tells the controls the panel's state (cheap: called every frame while
    // the track plays, for the position).
    void PublicarSesion(float reproducido);
    void CerrarSesion();
    bool abierto_ = false;

    void MostrarImagen(const platform::Sprite& sprite);
    // Seconds played, as the native player reports them, within the track.
    float Reproducido();
    void MostrarTiempo(float p);
    void GuardarPosicion(int segundos);
    int guardado_ = -1;  // the last place written, so a second is written once

    // ---- the practice journal ------------------------------------------------
    // Adds what was heard since the last frame: the track's own advance,
    // never a seek's jump (OnBuscar moves `ultimaPosicion_` along).
    void AcumularEscucha(float p);
    // Hands what was heard to the journal (at least a minute makes a
    // session) and starts counting afresh.
    void RegistrarEscucha();
    float escuchado_ = 0;
    float ultimaPosicion_ = 0;
};
