// The player and the system's media controls, on the testing backend: what
// the player shows them, and what their requests do to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "paneles_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/reproductor_meditacion.h"

using namespace platform;
using Status = MediaSession::Status;
using Command = MediaSession::Command;

namespace {

// One minute, so the times below are easy to follow: at 20 s the clock has 00:40 left.
constexpr int kDuracionMs = 60000;

class ReproductorSesion : public PanelesMeditacion {
protected:
    // The audio and its length are in place before the screen opens. The pointer r is taken once
    // and holds for as long as this screen stays loaded.
    void SetUp() override {
        PanelesMeditacion::SetUp();
        Descargado(Catalogo()[0], kDuracionMs);
        Abrir();
        r = Nodo("").get<ControladorMeditaciones>()->reproductor;
    }
    void AbrirReproductor() {
        AbrirTema(0);
        Tocar("PanelMeditaciones/BtnAccion");
        Deslizar();
        ASSERT_TRUE(r->Abierto());
    }
    // What the controls would send, and a frame for it.
    void Pedir(Command c, std::int64_t us = 0, double volumen = 0) {
        // send() tells whether a handler took the request. With none the ASSERT ends this helper,
        // but not the test that called it.
        ASSERT_TRUE(sesion().send(c, us, volumen)) << "nobody listens";
        tb.step();
    }
    platform::testing::FakeMediaSession& sesion() { return tb.media_session; }
    // The player's place when fully slid in is the origin; while it slides this is false.
    bool EnPantalla() { return Nodo("Reproductor").rect.anchored_position == (Vec2{0, 0}); }
    // The music counts in milliseconds and the session in microseconds. The cast comes before the
    // product, which in a 32-bit int would overflow past some 2147 s.
    std::int64_t Posicion() { return std::int64_t(tb.music.position_ms(r->audioId)) * 1000; }

    ReproductorMeditacion* r = nullptr;
};

TEST_F(ReproductorSesion, ClosedThereIsNothingPlayingAndNobodyListens) {
    EXPECT_EQ(sesion().state.status, Status::Stopped);
    EXPECT_FALSE(sesion().handler);
    AbrirTema(0);
    EXPECT_FALSE(sesion().handler) << "the theme's list plays nothing";
}

TEST_F(ReproductorSesion, PublishesTheMeditationItsLengthPlaceAndState) {
    AbrirReproductor();
    const MediaSession::State& e = sesion().state;
    EXPECT_EQ(e.status, Status::Paused);
    EXPECT_EQ(e.title, r->meditacion.nombre);
    EXPECT_FALSE(e.title.empty());
    EXPECT_EQ(e.track_id, r->meditacion.temaID + "/" + r->meditacion.id);
    // The theme is the album, the app its artist, the theme's picture its art.
    EXPECT_EQ(e.artist, "Velunora");
    // The tests below read through this pointer, so a null one must end the test here.
    ASSERT_NE(r->tema, nullptr);
    EXPECT_EQ(e.album, r->tema->titulo);
    EXPECT_FALSE(e.album.empty());
    // The controls are given a path and not a picture, so the file has to exist on disk.
    EXPECT_TRUE(std::filesystem::is_regular_file(e.art_path)) << "'" << e.art_path << "'";
    EXPECT_NE(e.art_path.find(r->tema->fondo.resource), std::string::npos);
    // duracion is in seconds: 60 becomes 60000000 microseconds.
    EXPECT_EQ(e.length_us, std::int64_t(r->duracion) * 1000000);
    EXPECT_EQ(e.position_us, 0);

    Tocar("Reproductor/BtnPlay");
    EXPECT_EQ(sesion().state.status, Status::Playing);
    // The cast drops a fraction of a frame, which is why the bound below is 2.5 s and not 3.
    tb.step(int(3 / tb.frame_time));
    // The place moves with the track, frame by frame.
    EXPECT_GT(sesion().state.position_us, 2500000);
    // The margin is one millisecond, the finest step in which the music tells its position.
    EXPECT_NEAR(double(sesion().state.position_us), double(Posicion()), 1000.0);

    Tocar("Reproductor/BtnPlay");
    EXPECT_EQ(sesion().state.status, Status::Paused);

    Tocar("Reproductor/BtnCerrar");
    // Checked without Deslizar(): the controls are cleared when the close begins, not when the
    // panel has gone.
    EXPECT_EQ(sesion().state.status, Status::Stopped);
    EXPECT_TRUE(sesion().state.title.empty());
    EXPECT_FALSE(sesion().handler);
}

TEST_F(ReproductorSesion, PlayPauseAndTheToggleDriveThePlayerAsItsButtonDoes) {
    AbrirReproductor();
    // The steps run on one player, each from the state the one before left, so their order
    // matters. Play and Pause name the state wanted and may find it already there; PlayPause turns
    // it round.
    struct Paso {
        Command orden;
        bool tocando;
    } pasos[] = {
        {Command::Pause, false},  // already paused: stays so
        {Command::Play, true},
        {Command::Play, true},  // already playing: goes on
        {Command::PlayPause, false},
        {Command::PlayPause, true},
        {Command::Pause, false},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(int(p.orden));
        Pedir(p.orden);
        EXPECT_EQ(r->tocandoAudio, p.tocando);
        EXPECT_EQ(tb.music.is_playing(r->audioId), p.tocando);
        EXPECT_EQ(sesion().state.status, p.tocando ? Status::Playing : Status::Paused);
    }
}

TEST_F(ReproductorSesion, StopClosesThePlayerAsTheCloseControlDoes) {
    AbrirReproductor();
    Pedir(Command::Play);
    // Two seconds are played so that the place kept at the end of the test is not zero.
    tb.step(int(2 / tb.frame_time));
    Pedir(Command::Stop);
    Deslizar();
    EXPECT_FALSE(r->tocandoAudio);
    EXPECT_FALSE(tb.music.is_playing(r->audioId));
    // The track itself is rewound; the place left off is kept apart from it, by PosicionGuardada.
    EXPECT_EQ(tb.music.position_ms(r->audioId), 0);
    EXPECT_FALSE(EnPantalla());
    EXPECT_EQ(sesion().state.status, Status::Stopped);
    // Where it was left is kept, as on a close.
    EXPECT_GT(ReproductorMeditacion::PosicionGuardada(r->meditacion), 0);
    EXPECT_FALSE(sesion().handler);
}

TEST_F(ReproductorSesion, SeeksMoveTheTrackAndAreToldBack) {
    AbrirReproductor();
    // SetPosition gives a place from the start, whereas Seek below gives a distance from the
    // present place.
    Pedir(Command::SetPosition, 20000000);
    EXPECT_EQ(Posicion(), 20000000);
    EXPECT_EQ(sesion().state.position_us, 20000000);
    ASSERT_EQ(sesion().seeks.size(), 1u);
    EXPECT_EQ(sesion().seeks.back(), 20000000);
    EXPECT_EQ(Texto("Reproductor/TxtTiempo"), "00:40") << "paused, the clock shows the new place";

    // 20 s + 15 s = 35 s. The next request, 60 s back, would land at -25 s and is held at 0.
    Pedir(Command::Seek, 15000000);
    EXPECT_EQ(Posicion(), 35000000);
    Pedir(Command::Seek, -60000000);
    EXPECT_EQ(Posicion(), 0) << "a seek before the start goes to the start";
    // Past the end it stops short of it, as the time bar does, so the
    // meditation does not count as listened.
    Pedir(Command::Seek, 600000000);
    // 60000000 - 1000000 = 59000000, one second before the end.
    EXPECT_EQ(Posicion(), kDuracionMs * 1000 - 1000000);
    EXPECT_FALSE(r->tocandoAudio);
    // One notice for each of the four requests, the two that were cut short included.
    EXPECT_EQ(sesion().seeks.size(), 4u);
}

TEST_F(ReproductorSesion, RequestsWhileThePanelSlidesOrAfterItClosedDoNothing) {
    AbrirTema(0);
    Tocar("PanelMeditaciones/BtnAccion");
    // Still sliding in: a tap could not reach it either.
    ASSERT_TRUE(sesion().handler);
    // Sent directly and not with Pedir(), whose frame would move the panel on.
    sesion().send(Command::Play);
    EXPECT_FALSE(r->tocandoAudio);
    Deslizar();

    // A copy, because closing empties the session's own handler. Called later, it has to find out
    // for itself that the player is closed.
    MediaSession::Handler viejo = sesion().handler;
    Tocar("Reproductor/BtnCerrar");
    Deslizar();
    // A request already on its way when the panel closed.
    viejo({Command::Play, 0});
    tb.step();
    EXPECT_FALSE(r->tocandoAudio);
    EXPECT_EQ(sesion().state.status, Status::Stopped);
}

TEST_F(ReproductorSesion, TheVolumeIsTheSlidersBothWays) {
    AbrirReproductor();
    EXPECT_FLOAT_EQ(sesion().state.volume, 0.5);
    Pedir(Command::SetVolume, 0, 0.8);
    // The request moves the slider, and the track and the session must agree with it. The
    // comparison is in float, since 0.8 does not come back from the slider's float as the same
    // double.
    EXPECT_FLOAT_EQ(r->sliderVolumen->value(), 0.8f);
    ASSERT_NE(tb.music.track(r->audioId), nullptr);
    EXPECT_FLOAT_EQ(tb.music.track(r->audioId)->left, 0.8f);
    EXPECT_FLOAT_EQ(sesion().state.volume, 0.8);
    // Moved on screen, the controls follow.
    r->sliderVolumen->set_value(0.25f);
    EXPECT_FLOAT_EQ(sesion().state.volume, 0.25);

    // Kept from either side for the next opening.
    Pedir(Command::SetVolume, 0, 0.7);
    Tocar("Reproductor/BtnCerrar");
    Deslizar();
    // The theme's list is still in place behind the player, so AbrirTema() is not needed.
    Tocar("PanelMeditaciones/BtnAccion");
    Deslizar();
    EXPECT_FLOAT_EQ(r->sliderVolumen->value(), 0.7f);
    EXPECT_FLOAT_EQ(tb.music.track(r->audioId)->left, 0.7f);
    EXPECT_FLOAT_EQ(sesion().state.volume, 0.7);
}

TEST_F(ReproductorSesion, PlayedToItsEndTheControlsShowNothing) {
    AbrirReproductor();
    // 58 s is within the 59 s a seek may reach, and leaves two seconds to be played for the track
    // to end by itself.
    Pedir(Command::SetPosition, 58000000);
    Pedir(Command::Play);
    tb.step(int(2 / tb.frame_time));
    // Shows that the end was really reached; otherwise the checks below would prove nothing about
    // it.
    ASSERT_TRUE(r->meditacion.completado());
    EXPECT_EQ(sesion().state.status, Status::Stopped);
    EXPECT_FALSE(sesion().handler);
}

TEST_F(ReproductorSesion, LeavingTheScreenLeavesTheControlsShowingNothing) {
    // An empty screen to go to, so that nothing but the departure acts on the session.
    tb.engine.register_screen("MainMenu", [](Node&) {});
    AbrirReproductor();
    Pedir(Command::Play);
    // The player is left open and playing. After this r is not used again, since its screen is no
    // longer the one loaded.
    tb.engine.load_screen("MainMenu");
    tb.step();
    EXPECT_EQ(sesion().state.status, Status::Stopped);
    EXPECT_FALSE(sesion().handler);
}

}  // namespace
