#include "screens/meditation/reproductor_meditacion.h"

#include <algorithm>
#include <functional>
#include <string>

#include "catalogue/tema_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/services.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/menu_meditaciones.h"
#include "state/datos_juego.h"
#include "ui/util_ui.h"

namespace {

platform::MusicPlayer* Musica() { return platform::services().music; }

}  // namespace

void ReproductorMeditacion::start() {
    MostrarImagen(spPlay);
    const platform::Engine& e = platform::engine();
    posInicial = {float(e.screen_width()) / float(e.screen_height()) * platform::Engine::kReferenceHeight, 0};
    // The controller's slide in, already under way, moves it on from here.
    node().rect.anchored_position = posInicial;
}

void ReproductorMeditacion::update() {
    if (!tocandoAudio) return;
    platform::MusicPlayer* musica = Musica();
    const float ms = musica ? float(musica->position_ms(audioId)) : 0.0f;
    const float p = std::clamp(ms / 1000.0f, 0.0f, std::max(duracion, 0.0f));
    if (sliderTiempo) sliderTiempo->fill_amount = duracion > 0 ? p / duracion : 0.0f;
    if (tiempoTranscurrido) tiempoTranscurrido->content = UtilUI::FormatearTiempo(duracion - p);
}

void ReproductorMeditacion::Mostrar(TemaMeditacion* pTema, const Meditacion* pMeditacion) {
    tema = pTema;
    meditacion = pMeditacion ? *pMeditacion : Meditacion{};

    tocandoAudio = false;
    MostrarImagen(spPlay);
    if (sliderTiempo) sliderTiempo->fill_amount = 0;

    if (fondo && tema) fondo->sprite = tema->fondo;
    if (titulo) titulo->content = meditacion.nombre;
    if (descripcion) descripcion->content = meditacion.descripcion;

    audioId = meditacion.audioId;
    if (platform::MusicPlayer* musica = Musica()) musica->seek(audioId, 0);
    duracion = meditacion.audioDuracion;
    if (tiempoTranscurrido) tiempoTranscurrido->content = UtilUI::FormatearTiempo(duracion);

    // The slider's event applies the level only when the value changes; the
    // track must get it even when the slider already stands at one half.
    if (sliderVolumen) {
        sliderVolumen->set_value_without_notify(0.5f);
        OnVolumenChange();
    }
}

void ReproductorMeditacion::OnPlayPauseClick() {
    platform::log("OnPlayPauseClick");
    platform::MusicPlayer* musica = Musica();
    if (!musica) return;
    if (tocandoAudio) {
        platform::log("PAUSE");
        musica->pause(audioId);
    } else if (!musica->is_playing(audioId)) {
        platform::log("PLAY");
        musica->play(audioId, platform::guarded(watch(), [this](platform::TrackId val) { OnTerminarReproduccion(val); }));
        if (sliderVolumen) musica->set_volume(audioId, sliderVolumen->value(), -1.0f);
    }
    MostrarImagen(tocandoAudio ? spPlay : spPause);
    tocandoAudio = !tocandoAudio;
}

void ReproductorMeditacion::OnVolumenChange() {
    if (platform::MusicPlayer* musica = Musica(); musica && sliderVolumen)
        musica->set_volume(audioId, sliderVolumen->value(), -1.0f);
}

void ReproductorMeditacion::OnBtnCerrar() {
    if (platform::MusicPlayer* musica = Musica()) {
        if (musica->is_playing(audioId)) musica->pause(audioId);
        musica->seek(audioId, 0);
    }
    tocandoAudio = false;
}

void ReproductorMeditacion::OnTerminarReproduccion(int val) {
    platform::log("OnTerminarReproduccion");
    platform::log(std::to_string(val));

    int experiencia = 30;
    // The copy is the selected meditation; its completion is read from the
    // store by its identifiers, as the catalogue's record would read it.
    if (!meditacion.completado()) {
        meditacion.setCompletado(true);
        if (tema) tema->DesbloquearSiguienteMeditacion(meditacion);
        if (controlador && controlador->menuMeditaciones) controlador->menuMeditaciones->ActualizarMeditacionesUI();
        experiencia = 100;
    }

    // The day is recorded exactly once per finished meditation, whether or
    // not a level was reached; a daily reward waits for the level-up to close.
    if (DatosJuego::AgregarExperiencia(experiencia)) {
        DatosJuego::ReclamarRecompenzaNivelActual();
        std::function<void()> despues;
        if (DatosJuego::PrimeraMeditacion() && controlador)
            despues = [c = controlador, vigia = controlador->watch()] {
                if (vigia.alive()) c->MostrarPopUpRecompensaDiaria();
            };
        if (controlador) controlador->MostrarPopUpLevelUp(std::move(despues));
    } else if (DatosJuego::PrimeraMeditacion()) {
        if (controlador) controlador->MostrarPopUpRecompensaDiaria();
    }

    if (platform::MusicPlayer* musica = Musica(); musica && musica->is_playing(audioId)) musica->pause(audioId);
    MostrarImagen(spPause);
    tocandoAudio = false;
    if (controlador) controlador->OnBtnReproductorRegresar();
}

void ReproductorMeditacion::MostrarImagen(const platform::Sprite& sprite) {
    if (iconoPlayPause) iconoPlayPause->sprite = sprite;
}
