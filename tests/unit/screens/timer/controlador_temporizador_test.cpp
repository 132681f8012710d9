// The timer screen on the testing backend: its bells come by the clock
// (also in the background, with frames far apart), its sittings reach the
// practice's keeper and earn what a meditation earns, and the system's
// media controls see it and drive it.
#include <gtest/gtest.h>

#include <algorithm>

#include "pantalla_temporizador.h"
#include "platform/preference_store.h"
#include "screens/timer/sesion_temporizador.h"

using namespace platform;
using Sesiones = std::vector<std::pair<std::string, int>>;

namespace {

using Timer = PantallaTemporizador;

// Stores the four choices under the keys the screen takes its settings from, so call it before
// Abrir(). A true sinFinal makes the sitting open-ended, minutos and intervalo are both in
// minutes, and an intervalo of 0 asks for no bells along the way.
void Elegir(PreferenceStore& p, int minutos, bool sinFinal, bool ambiente, int intervalo) {
    p.set_int("VLA_TemporizadorMinutos", minutos);
    p.set_int("VLA_TemporizadorSinLimite", sinFinal ? 1 : 0);
    p.set_int("VLA_TemporizadorAmbiente", ambiente ? 1 : 0);
    p.set_int("VLA_TemporizadorIntervalo", intervalo);
}

TEST_F(Timer, TheBellsComeByTheClockEvenInTheBackground) {
    Elegir(tb.preferences, 15, false, false, 5);
    Abrir();
    Tocar("PanelAjustes/BtnEmpezar");
    EXPECT_EQ(Campanadas(), 1) << "the start bell";
    EXPECT_TRUE(Visible("PanelSesion"));
    EXPECT_EQ(Texto("PanelSesion/TxtTiempo"), "15:00");

    // Frames without time: nothing moves.
    tb.step(600);
    EXPECT_EQ(Texto("PanelSesion/TxtTiempo"), "15:00");
    EXPECT_EQ(Campanadas(), 1);

    // Minimised: the loop gives a frame now and then, the clock runs on.
    tb.engine.application_pause(true);
    // Longer frames alone do not advance the sitting. It reads the steady clock, which Pasar()
    // moves by hand before running a single frame.
    tb.set_frame_time(0.5f);
    Pasar(299.5);
    EXPECT_EQ(Campanadas(), 1);
    // 299.5 of the 900 seconds are sat, so 600.5 are left and show as 10:01: the countdown rounds
    // a started second up. The next half second lands on the interval bell at 300.
    EXPECT_EQ(Texto("PanelSesion/TxtTiempo"), "10:01");
    Pasar(0.5);
    EXPECT_EQ(Campanadas(), 2) << "the bell at 5 minutes";
    Pasar(300);
    EXPECT_EQ(Campanadas(), 3) << "the bell at 10 minutes";
    Pasar(299);
    EXPECT_EQ(Texto("PanelSesion/TxtTiempo"), "00:01");
    EXPECT_TRUE(sesiones.empty());
    Pasar(1);
    // Minute 15 is the third interval and the end at once, but the end bell takes the place of the
    // interval's. Start, 5, 10 and end make 4, not 5.
    EXPECT_EQ(Campanadas(), 4) << "the end bell, alone";
    EXPECT_EQ(sesiones, (Sesiones{{"Temporizador", 900}}));
    EXPECT_TRUE(Visible("PopUpFin/PopUp"));
    EXPECT_EQ(Texto("PopUpFin/PopUp/Titulo"), "Sesión completada");
    EXPECT_TRUE(Visible("PanelAjustes")) << "ready for another one";
    // An hour past the end must add nothing. A finished sitting that kept advancing would ring
    // again or be reported to the keeper twice.
    Pasar(3600);
    EXPECT_EQ(Campanadas(), 4);
    EXPECT_EQ(sesiones.size(), 1u);
}

TEST_F(Timer, AStopUnderAMinuteKeepsNoSittingOneAfterItKeepsTheSecondsSat) {
    Elegir(tb.preferences, 20, false, false, 0);
    Abrir();
    Tocar("PanelAjustes/BtnEmpezar");
    // A tenth of a second short of the 60 that make a sitting worth keeping. The pop-up still
    // opens, but alTerminarSesion is not called, so the list stays empty.
    Pasar(59.9);
    Tocar("PanelSesion/BtnTerminar");
    EXPECT_TRUE(sesiones.empty());
    EXPECT_EQ(Texto("PopUpFin/PopUp/Titulo"), "Sesión terminada");
    EXPECT_EQ(Campanadas(), 1) << "a stop rings no end bell";
    Tocar("PopUpFin/PopUp/BtnAceptar");

    Tocar("PanelAjustes/BtnEmpezar");
    Pasar(30);
    Tocar("PanelSesion/BtnPausa");
    EXPECT_EQ(Texto("PanelSesion/BtnPausa/Texto"), "Continuar");
    Pasar(500);  // paused: not sat
    Tocar("PanelSesion/BtnPausa");
    // 30 seconds before the pause and 45 after it give the 75 reported below. Counting the 500
    // paused seconds would give 575.
    Pasar(45);
    // The back key ends a sitting under way before it leaves.
    tb.engine.key(Key::Back);
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "Temporizador");
    EXPECT_EQ(sesiones, (Sesiones{{"Temporizador", 75}}));
    // Keeping a sitting and rewarding it follow different rules: 75 seconds pass the one-minute
    // minimum and are reported, but a timed sitting has to reach its end bell to earn.
    EXPECT_EQ(DatosJuego::experiencia(), 0) << "a timed sitting stopped early earns nothing";
}

// The experience of a meditation does not grow with its length: heard to
// its end again it earns 30, as a sitting of the timer does, of any length.
TEST_F(Timer, ACompletedSittingEarnsWhatAMeditationHeardAgainEarns) {
    // Both sides of each reward boundary are covered. A timed sitting has to run its full length,
    // so 599 of 600 seconds earn 0, while an open one has to reach 300 seconds, so 299 earn 0 and
    // 300 earn 30.
    struct Caso {
        const char* que;
        int minutos;
        bool sinFinal;
        double sentado;  // seconds before the stop, or to the end bell
        int ganada;
    };
    const Caso casos[] = {
        {"5 minutes to the bell", 5, false, 300, 30},
        {"60 minutes to the bell", 60, false, 3600, 30},
        {"10 minutes stopped at 9:59", 10, false, 599, 0},
        {"no end, stopped at 4:59", 0, true, 299, 0},
        {"no end, stopped at 5:00", 0, true, 300, 30},
        {"no end, stopped after an hour and a half", 0, true, 5400, 30},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.que);
        // Each case starts again from zero, so the total read after the sitting is exactly what
        // that sitting earned and nothing carries over from the case before.
        DatosJuego::setExperiencia(0);
        // The open cases have 0 minutes in the table, which is no length to store, so 5 is stored
        // for them. The open flag makes the sitting ignore it.
        Elegir(tb.preferences, k.sinFinal ? 5 : k.minutos, k.sinFinal, false, 0);
        Abrir();
        EXPECT_EQ(Texto("PanelAjustes/TxtExperiencia"), k.sinFinal
                                                             ? "Ganarás 30 de experiencia si meditas 5 minutos o más"
                                                             : "Ganarás 30 de experiencia");
        Tocar("PanelAjustes/BtnEmpezar");
        Pasar(k.sentado);
        // A timed case that sat its whole length has already ended inside Pasar(). The stop button
        // is tapped just for the sittings still running or open.
        if (c->Sesion()->EstadoActual() != SesionTemporizador::Estado::Terminada) Tocar("PanelSesion/BtnTerminar");
        EXPECT_EQ(DatosJuego::experiencia(), k.ganada);
        const std::string texto = Texto("PopUpFin/PopUp/Descripcion");
        // The text must name the reward exactly when one was given, so both sides are compared as
        // booleans: a missing line fails, and so does a line for 0.
        EXPECT_EQ(texto.find("+30 de experiencia") != std::string::npos, k.ganada > 0) << texto;
    }
}

TEST_F(Timer, ALevelReachedPaysItsFeathersAndTheDaysFirstLeavesAMessage) {
    DatosJuego::setExperiencia(90);
    DatosJuego::setNumPlumas(10);
    DatosJuego::setMensajeGratis(false);
    Elegir(tb.preferences, 5, false, false, 0);
    Abrir();
    Tocar("PanelAjustes/BtnEmpezar");
    Pasar(300);
    // 90 + 30 = 120 crosses into the next level. ObtenerNivel() counts from 0, so its 1 is the
    // "nivel 2" of the pop-up, and the feathers go from 10 to 15.
    EXPECT_EQ(DatosJuego::experiencia(), 120);
    EXPECT_EQ(DatosJuego::ObtenerNivel(), 1);
    EXPECT_EQ(DatosJuego::numPlumas(), 15) << "the second level pays 5";
    // The flag was cleared before opening, so finding it set here is the work of this first
    // sitting of the day.
    EXPECT_TRUE(DatosJuego::mensajeGratis());
    EXPECT_EQ(Texto("PopUpFin/PopUp/Descripcion"),
              "Has meditado 5 minutos.\n\n+30 de experiencia\n¡Has llegado al nivel 2! +5 plumas\n"
              "Hoy tienes un mensaje angelical gratis.");

    // The second of the day: no message again, no level.
    Tocar("PopUpFin/PopUp/BtnAceptar");
    Tocar("PanelAjustes/BtnEmpezar");
    Pasar(300);
    // 120 + 30 = 150 stays within the same level, so the feathers remain at 15 and the text loses
    // both its level line and its message line.
    EXPECT_EQ(DatosJuego::experiencia(), 150);
    EXPECT_EQ(DatosJuego::numPlumas(), 15);
    EXPECT_EQ(Texto("PopUpFin/PopUp/Descripcion"), "Has meditado 5 minutos.\n\n+30 de experiencia");
}

TEST_F(Timer, TheMediaControlsShowTheTimeAndPauseAndStopIt) {
    Elegir(tb.preferences, 10, false, true, 0);
    Abrir();
    platform::testing::FakeAudioSource* ambiente = Fuente("audio/ambiente_temporizador.ogg");
    ASSERT_NE(ambiente, nullptr);
    EXPECT_FALSE(tb.media_session.handler) << "nothing runs before the start";
    DatosJuego::setVolumenReproductor(0.3f);
    Tocar("PanelAjustes/BtnEmpezar");
    EXPECT_TRUE(ambiente->is_playing());
    // Even the first bell rings at the player's level.
    const auto& llamadas = Fuente("audio/notification_alert.ogg")->calls;
    const auto play = std::find(llamadas.begin(), llamadas.end(), "play");
    ASSERT_NE(play, llamadas.end());
    // The search stops at the first "play", and std::find returns that same iterator when nothing
    // matches. The check therefore fails if the volume was set after the bell began, even though
    // the final volume would be right.
    EXPECT_NE(std::find(llamadas.begin(), play, "volume 0.3"), play);
    EXPECT_FLOAT_EQ(ambiente->volume(), 0.3f);
    EXPECT_TRUE(ambiente->loops());
    EXPECT_FALSE(Fuente("audio/notification_alert.ogg")->loops()) << "a bell rings once";

    // Changes the stored volume behind the running sitting's back, so the 0.8 read below can come
    // from neither this 0.25 nor the 0.3 it started with. The command has to reach both sources
    // and the stored setting.
    DatosJuego::setVolumenReproductor(0.25f);
    ASSERT_TRUE(tb.media_session.send(MediaSession::Command::SetVolume, 0, 0.8));
    EXPECT_FLOAT_EQ(ambiente->volume(), 0.8f);
    EXPECT_FLOAT_EQ(Fuente("audio/notification_alert.ogg")->volume(), 0.8f);
    EXPECT_FLOAT_EQ(DatosJuego::volumenReproductor(), 0.8f) << "the next meditation plays at it too";

    Pasar(100);
    const MediaSession::State& e = tb.media_session.state;
    EXPECT_EQ(e.status, MediaSession::Status::Playing);
    EXPECT_EQ(e.title, "Temporizador");
    // The media session counts in microseconds: 10 minutes are 600 seconds, or 600'000'000. The
    // position is time sat, not time left.
    EXPECT_EQ(e.length_us, 600'000'000);
    EXPECT_EQ(e.position_us, 100'000'000) << "the controls show 8:20 left";

    ASSERT_TRUE(tb.media_session.send(MediaSession::Command::PlayPause));
    tb.step();
    EXPECT_EQ(tb.media_session.state.status, MediaSession::Status::Paused);
    EXPECT_FALSE(ambiente->is_playing());
    EXPECT_EQ(Texto("PanelSesion/TxtEstado"), "En pausa");
    // 50 seconds pass while paused and the position holds at 100 seconds. After Play, 20 more
    // bring it to 120, which is also what the keeper gets on Stop.
    Pasar(50);
    EXPECT_EQ(tb.media_session.state.position_us, 100'000'000);
    ASSERT_TRUE(tb.media_session.send(MediaSession::Command::Play));
    Pasar(20);
    EXPECT_EQ(tb.media_session.state.position_us, 120'000'000);
    EXPECT_TRUE(ambiente->is_playing());

    ASSERT_TRUE(tb.media_session.send(MediaSession::Command::Stop));
    tb.step();
    EXPECT_EQ(tb.media_session.state.status, MediaSession::Status::Stopped);
    EXPECT_TRUE(tb.media_session.state.title.empty());
    // Stopping from the controls also takes the handler away, as before the start, so later
    // commands have no sitting to act on.
    EXPECT_FALSE(tb.media_session.handler);
    EXPECT_FALSE(ambiente->is_playing());
    EXPECT_EQ(sesiones, (Sesiones{{"Temporizador", 120}}));
}

TEST_F(Timer, TheChoicesAreKeptAndTheWheelGivesTheLength) {
    Abrir();
    EXPECT_EQ(c->Ajustes().minutos, 10) << "the first time";
    EXPECT_FALSE(c->Ajustes().abierto);
    // Two notches towards the user: two more minutes.
    Node& marco = Nodo("PanelAjustes/Duracion/Rueda/MarcoMinutos");
    // Local coordinates are measured from the pivot, so the centre lies at (0.5 - pivot) times the
    // size: a pivot of 0 gives plus half the size, 0.5 gives 0. The point then goes through the
    // canvas to pixels, which the pointer takes.
    const Vec2 tam = marco.size();
    const Vec2 centro = tb.engine.canvas_to_pixel(marco.local_to_canvas().apply(
        {(0.5f - marco.rect.pivot.x) * tam.x, (0.5f - marco.rect.pivot.y) * tam.y}));
    tb.engine.pointer_scroll(centro, -2);
    // The wheel needs frames to settle on its new row, 12, before the start reads the length.
    tb.step(40);
    Tocar("PanelAjustes/Sonido/BtnAmbiente");
    Tocar("PanelAjustes/Intervalo/BtnIntervalo15");
    Tocar("PanelAjustes/BtnEmpezar");
    EXPECT_DOUBLE_EQ(c->Sesion()->Duracion(), 12 * 60);
    // Stopped with no time sat, so nothing reaches the keeper. That is why the list at the end of
    // the test holds one sitting.
    Tocar("PanelSesion/BtnTerminar");

    Abrir();
    EXPECT_EQ(c->Ajustes().minutos, 12);
    EXPECT_TRUE(c->Ajustes().ambiente);
    EXPECT_EQ(c->Ajustes().intervalo, 15);
    Tocar("PanelAjustes/Duracion/BtnSinLimite");
    EXPECT_FALSE(Visible("PanelAjustes/Duracion/Rueda"));
    EXPECT_TRUE(Visible("PanelAjustes/Duracion/TxtSinLimite"));
    Tocar("PanelAjustes/BtnEmpezar");
    EXPECT_EQ(Texto("PanelSesion/TxtEstado"), "Llevas meditando");
    Pasar(61.5);
    // Counting up, 61.5 seconds show as 01:01: the started second is dropped here, whereas the
    // countdown rounds it up.
    EXPECT_EQ(Texto("PanelSesion/TxtTiempo"), "01:01") << "with no end it counts up";
    EXPECT_FALSE(Visible("PanelSesion/Barra"));
    EXPECT_EQ(tb.media_session.state.length_us, 0);

    // Leaving the screen (the app closing) while it runs still tells the
    // practice's keeper.
    tb.engine.clear();
    // Tearing the screen down reports the open sitting once, with its 61.5 seconds cut to whole
    // ones. The callback writes to this fixture, so it has to be still in place when the screen
    // goes.
    EXPECT_EQ(sesiones, (Sesiones{{"Temporizador", 61}}));
}

}  // namespace
