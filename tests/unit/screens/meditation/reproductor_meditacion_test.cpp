/*
 * Drives the meditation player through its on-screen controls against a fake music backend, then
 * checks the texts and pictures shown, the calls and positions of the track, and the progress kept
 * in DatosJuego. The fixture resets the class-wide state, stores the theme's audio and registers
 * the screens. AbrirReproductor then loads the screen, picks the first theme and opens the player;
 * controlador, r and the helpers that read them are usable only after it. Progress is set before
 * opening, because the list picks the meditation to offer from it. A track is ended with finish()
 * and a frame, in which the player notices.
 */
#include "screens/meditation/reproductor_meditacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/cache_audio.h"
#include "catalogue/carpeta_datos.h"
#include "catalogue/tema_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/menu_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "app/pantallas.h"
#include "state/datos_juego.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

constexpr const char* kPantalla = "MenuMeditaciones";

// The meditations screen with the first theme's audio on the device, opened
// the way a user opens it: the theme, then "Empezar" on the meditation the
// list offers. The first meditation's track lasts 754 s.
class Reproductor : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before tema() is first asked for: the loop below edits the meditations in place,
        // and those edits must land on the objects the screen will read.
        DatosJuego::ReiniciarCache();
        MenuTemasMeditacion::temaSeleccionado = nullptr;
        MenuTemasMeditacion::seleccionado = false;
        MenuMeditaciones::meditacionSeleccionada = nullptr;
        // With no network the player has to open from the files stored below, not from a download.
        tb.system.reachable = false;
        RegistrarPantallas(tb.engine);
        for (Meditacion& m : tema().meditaciones) {
            // The bytes do not give the track its length, set_duration does. A failed ASSERT here
            // makes the test body be skipped.
            ASSERT_TRUE(CacheAudio::Guardar(m.nombreAudioFile(), {0x49, 0x44, 0x33}));
            // With the previous address equal to the current one, the audio does not appear to
            // have changed since it was stored.
            m.setUrlAudioAnterior(m.urlAudio);
        }
        // Set by file name, as there is no track id before the player loads the file. The value is
        // in milliseconds: 754 s is 12 * 60 + 34, hence the "12:34" the tests expect.
        tb.music.set_duration(tema().meditaciones[0].nombreAudioFile(), 754000);
    }
    // The class-wide values outlive the test; the next one starts afresh.
    void TearDown() override {
        MenuTemasMeditacion::temaSeleccionado = nullptr;
        MenuTemasMeditacion::seleccionado = false;
        MenuMeditaciones::meditacionSeleccionada = nullptr;
        DatosJuego::setMensajeGratis(false);
        DatosJuego::ReiniciarCache();
    }

    // Asked for anew on each call, so no reference is held across ReiniciarCache().
    static TemaMeditacion& tema() { return DatosJuego::ObtenerTemas()[0]; }
    // at() throws for an index past the end, and for a negative one too, which the cast turns into
    // a huge number.
    Meditacion& meditacion(int i) { return tema().meditaciones.at(std::size_t(i)); }

    // Routes are relative to the screen. An empty one leaves "MenuMeditaciones/", which
    // AbrirReproductor relies on to reach the screen's own node.
    Node* nodo(const std::string& ruta) { return tb.engine.find(std::string(kPantalla) + "/" + ruta); }
    // Presses and releases at the node's place in pixels, then runs one frame. The ASSERTs return
    // from this helper only, so after a failure the calling test still goes on.
    void tap(const std::string& ruta) {
        Node* n = nodo(ruta);
        ASSERT_NE(n, nullptr) << ruta;
        ASSERT_TRUE(n->active_in_hierarchy()) << ruta;
        Vec2 px = tb.engine.canvas_to_pixel(n->canvas_position());
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
        tb.step();
    }

    // Opens the theme and starts the meditation offered, up to the player
    // in place, ready.
    void AbrirReproductor() {
        tb.engine.load_screen(kPantalla);
        tb.step();
        // Looked up again on each opening, since a newly loaded screen may have other components
        // and the earlier pointers would be stale.
        controlador = nodo("")->get<ControladorMeditaciones>();
        ASSERT_NE(controlador, nullptr);
        r = controlador->reproductor;
        ASSERT_NE(r, nullptr);
        tap("PanelTemas/Scroll/Contenedor/Tema0");
        // Four frames, 0.4 s, for the panel to slide into place before its button is tapped.
        tb.step(4);
        Empezar();
    }
    // Kept apart from AbrirReproductor so that a test can open the player again on the same
    // screen, with r still valid. The exact position {0, 0} shows that the slide has ended.
    void Empezar() {
        tap("PanelMeditaciones/BtnAccion");
        tb.step(4);
        ASSERT_TRUE(r->node().active_in_hierarchy());
        ASSERT_EQ(r->node().rect.anchored_position, (Vec2{0, 0}));
    }
    void Cerrar() {
        tap("Reproductor/BtnCerrar");
        tb.step(4);
    }

    // The id belongs to the meditation last opened. estado() dereferences its track, so the player
    // must have loaded one.
    TrackId pista() const { return r->audioId; }
    const platform::testing::FakeMusicPlayer::Track& estado() const { return *tb.music.track(pista()); }
    int posicion() { return tb.music.position_ms(pista()); }
    std::string tiempo() { return nodo("Reproductor/TxtTiempo")->get<Text>()->content; }
    // Compared with the player's own pictures, so no file name is repeated here. The picture tells
    // what a tap would do: play while stopped, pause while playing.
    bool muestraPlay() const { return r->iconoPlayPause->sprite == r->spPlay; }
    bool muestraPausa() const { return r->iconoPlayPause->sprite == r->spPause; }
    // Counts exact matches in the log of calls, where a rewind of track 3 reads "seek 3 0".
    long veces(const std::string& llamada) const {
        return std::count(tb.music.calls.begin(), tb.music.calls.end(), llamada);
    }
    std::string id() const { return std::to_string(pista()); }

    // A frame lasts 0.1 s, so step(10) is one second.
    TestBackend tb{0.1f};
    CarpetaDatos carpeta;
    ControladorMeditaciones* controlador = nullptr;
    ReproductorMeditacion* r = nullptr;
};

TEST_F(Reproductor, OpensReadyWithTheMeditationTheFullLengthAndHalfVolume) {
    AbrirReproductor();
    // Checked first, because the track id compared next means nothing unless the audio was loaded.
    ASSERT_TRUE(meditacion(0).estaCargado);
    EXPECT_EQ(pista(), meditacion(0).audioId);
    EXPECT_EQ(r->titulo->content, meditacion(0).nombre);
    EXPECT_EQ(r->descripcion->content, meditacion(0).descripcion);
    EXPECT_EQ(r->fondo->sprite, tema().fondo);
    EXPECT_EQ(tiempo(), "12:34");
    EXPECT_EQ(r->sliderTiempo->fill_amount, 0.0f);
    EXPECT_TRUE(muestraPlay());
    EXPECT_FALSE(r->tocandoAudio);
    // Rewound, at half volume on both channels, and not started.
    EXPECT_EQ(veces("seek " + id() + " 0"), 1);
    EXPECT_EQ(estado().left, 0.5f);
    EXPECT_EQ(estado().right, 0.5f);
    EXPECT_FALSE(tb.music.is_playing(pista()));
    EXPECT_EQ(r->sliderVolumen->value(), 0.5f);
}

TEST_F(Reproductor, IsFirstPlacedOffScreenAtTheCanvasWidth) {
    struct Caso {
        int ancho, alto;
        float x;
    };
    // The expected x is the canvas width for a canvas 1920 units high: 1080 * 1920 / 2340 = 886.15
    // on the taller screen, and 1080 on the other.
    for (const Caso& c : {Caso{1080, 1920, 1080.0f}, Caso{1080, 2340, 886.15f}}) {
        SCOPED_TRACE(c.alto);
        // The size is changed before the screen loads, so that the starting place is worked out
        // from it.
        tb.engine.set_screen_size(c.ancho, c.alto);
        // A new visit of the screen, as after going back to the themes.
        MenuTemasMeditacion::seleccionado = false;
        AbrirReproductor();
        EXPECT_NEAR(r->posInicial.x, c.x, 0.01f);
        EXPECT_EQ(r->posInicial.y, 0.0f);
    }
}

TEST_F(Reproductor, PlayPausePlayResumesWhereItStoppedAndTheClockCountsDown) {
    AbrirReproductor();
    tap("Reproductor/BtnPlay");
    EXPECT_TRUE(tb.music.is_playing(pista()));
    EXPECT_TRUE(muestraPausa());
    tb.step(100);  // 10 s
    EXPECT_EQ(tiempo(), "12:24");
    // The tolerance is about 0.075 s of the 754, less than one frame, so a bar that is a frame off
    // fails.
    EXPECT_NEAR(r->sliderTiempo->fill_amount, 10.0f / 754.0f, 1e-4f);

    tap("Reproductor/BtnPlay");
    EXPECT_FALSE(tb.music.is_playing(pista()));
    EXPECT_TRUE(muestraPlay());
    const int pausa = posicion();
    const float barra = r->sliderTiempo->fill_amount;
    tb.step(50);
    EXPECT_EQ(posicion(), pausa);
    EXPECT_EQ(tiempo(), "12:24");
    EXPECT_EQ(r->sliderTiempo->fill_amount, barra);

    tap("Reproductor/BtnPlay");
    EXPECT_TRUE(tb.music.is_playing(pista()));
    EXPECT_TRUE(muestraPausa());
    EXPECT_EQ(posicion(), pausa);
    // Five more seconds heard: 754 - 15 = 739 s, which is 12:19. The five seconds paused do not
    // count.
    tb.step(50);
    EXPECT_EQ(tiempo(), "12:19");
    // Resumed, never rewound in between.
    EXPECT_EQ(veces("play " + id()), 2);
    // The single rewind is the one made on opening.
    EXPECT_EQ(veces("seek " + id() + " 0"), 1);
}

TEST_F(Reproductor, TheVolumeSliderSetsBothChannelsPlayingOrNotAndPlayReappliesIt) {
    AbrirReproductor();
    r->sliderVolumen->set_value(0.8f);
    EXPECT_FLOAT_EQ(estado().left, 0.8f);
    EXPECT_FLOAT_EQ(estado().right, 0.8f);
    // Emptied so that the log holds only what the tap causes. The whole list is compared, so the
    // volume must come after play and an extra call would fail.
    tb.music.calls.clear();
    tap("Reproductor/BtnPlay");
    const std::vector<std::string> esperadas{"play " + id(), "volume " + id() + " 0.8 -1"};
    EXPECT_EQ(tb.music.calls, esperadas);
    r->sliderVolumen->set_value(0.25f);
    EXPECT_FLOAT_EQ(estado().left, 0.25f);
    EXPECT_FLOAT_EQ(estado().right, 0.25f);
}

TEST_F(Reproductor, ClosingWhilePlayingStopsAndRewindsAndReopeningStartsFromZeroAtTheKeptVolume) {
    AbrirReproductor();
    r->sliderVolumen->set_value(0.9f);
    tap("Reproductor/BtnPlay");
    tb.step(30);
    Cerrar();
    EXPECT_FALSE(tb.music.is_playing(pista()));
    EXPECT_EQ(posicion(), 0);
    EXPECT_FALSE(r->tocandoAudio);
    EXPECT_FALSE(r->node().active_self());
    EXPECT_TRUE(controlador->menuMeditaciones->node().active_in_hierarchy());

    // The same screen and the same r, without a reload: what is left over from the first listening
    // would show here.
    Empezar();
    EXPECT_EQ(tiempo(), "12:34");
    EXPECT_EQ(r->sliderTiempo->fill_amount, 0.0f);
    EXPECT_TRUE(muestraPlay());
    EXPECT_FLOAT_EQ(r->sliderVolumen->value(), 0.9f);
    EXPECT_FLOAT_EQ(estado().left, 0.9f);
    // The volume is stored in thousandths, 0.9 as 900. The default of -1 would tell that nothing
    // was saved.
    EXPECT_EQ(tb.preferences.get_int("VolumenReproductor", -1), 900);
    tap("Reproductor/BtnPlay");
    EXPECT_TRUE(tb.music.is_playing(pista()));
    tb.step(10);
    // Ten frames from zero. Had the three seconds heard before remained, this would be about 4000.
    EXPECT_EQ(posicion(), 1000);
}

TEST_F(Reproductor, AFirstFinishAdds100AndOpensTheNextMeditation) {
    // 100 + 100 = 200 stays below the 250 where the next level starts, so no level-up mixes in.
    DatosJuego::setExperiencia(100);
    AbrirReproductor();
    ASSERT_FALSE(meditacion(1).desbloqueado());
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    // The player learns of the end in its next frame; the rewards and locks are checked after it.
    tb.step();
    EXPECT_EQ(DatosJuego::experiencia(), 200);
    EXPECT_TRUE(meditacion(0).completado());
    EXPECT_TRUE(meditacion(1).desbloqueado());
    EXPECT_FALSE(meditacion(2).desbloqueado());
    // Ended: the pause picture, and the panel on its way out.
    EXPECT_FALSE(r->tocandoAudio);
    EXPECT_TRUE(muestraPausa());
    tb.step(4);
    EXPECT_FALSE(r->node().active_self());
    // The list behind already offers the meditation just opened.
    EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &meditacion(1));
}

TEST_F(Reproductor, FinishingAgainAdds30AndChangesNoLock) {
    // The second meditation is still locked, so the list offers the first one again, although it
    // is completed.
    meditacion(0).setCompletado(true);
    DatosJuego::setExperiencia(100);
    AbrirReproductor();
    ASSERT_EQ(r->titulo->content, meditacion(0).nombre);
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    tb.step();
    EXPECT_EQ(DatosJuego::experiencia(), 130);
    // Still locked: opening the next one belongs to a first finish, not to a repeated one.
    EXPECT_FALSE(meditacion(1).desbloqueado());
}

TEST_F(Reproductor, FinishingTheLastMeditationOfAThemeOpensNothingFurther) {
    const int n = int(tema().meditaciones.size());
    for (int i = 0; i < n; ++i) {
        // All unlocked and all but the last completed, so the list offers the last, whose finish
        // is then a first one and pays 100.
        meditacion(i).setDesbloqueado(true);
        if (i < n - 1) meditacion(i).setCompletado(true);
    }
    DatosJuego::setExperiencia(100);
    // Counts the unlocked meditations from the second theme on. The same count is taken after the
    // finish, to show that it does not spill over into another theme.
    const int otrosTemas = [] {
        int abiertas = 0;
        for (std::size_t t = 1; t < DatosJuego::ObtenerTemas().size(); ++t)
            for (Meditacion& m : DatosJuego::ObtenerTemas()[t].meditaciones) abiertas += m.desbloqueado();
        return abiertas;
    }();
    AbrirReproductor();
    ASSERT_EQ(r->titulo->content, meditacion(n - 1).nombre);
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    // One frame to notice the end and four for the panel to slide out.
    tb.step(5);
    EXPECT_EQ(DatosJuego::experiencia(), 200);
    EXPECT_TRUE(meditacion(n - 1).completado());
    int abiertas = 0;
    for (std::size_t t = 1; t < DatosJuego::ObtenerTemas().size(); ++t)
        for (Meditacion& m : DatosJuego::ObtenerTemas()[t].meditaciones) abiertas += m.desbloqueado();
    EXPECT_EQ(abiertas, otrosTemas);
    EXPECT_EQ(MenuMeditaciones::meditacionSeleccionada, &meditacion(n - 1));
}

// Every row of the outcomes of a finished meditation: the experience, the
// feathers of a level reached, the day recorded, and the pop-ups in order.
struct Desenlace {
    // In order: finished before, so it pays 30 and not 100; the sum reaches a level; the last
    // meditation dates from the day before.
    bool completadaAntes, subeNivel, primeraDelDia;
};
// GoogleTest finds this by the argument's namespace, so it must stay beside Desenlace; without it
// a failure would print raw bytes.
void PrintTo(const Desenlace& d, std::ostream* os) {
    *os << "completed " << d.completadaAntes << ", level " << d.subeNivel << ", first of the day " << d.primeraDelDia;
}

// Reproductor is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Recompensas : public Reproductor, public ::testing::WithParamInterface<Desenlace> {};

TEST_P(Recompensas, FollowTheOutcomeTable) {
    const Desenlace c = GetParam();
    const DateTime hoy = tb.clock.current;
    // Needs a clock that is not on the first of a month, where the day would come out as 0.
    const DateTime ayer{hoy.year, hoy.month, hoy.day - 1, 21, 0, 0};
    // Levels start at 100 and 250 experience; the one at 100 pays 5.
    const int suma = c.completadaAntes ? 30 : 100;
    // To reach a level the start is 0 for a first finish (0 + 100) and 70 for a repeated one (70 +
    // 30). Otherwise 100 grows to 200 or 130, both short of 250.
    const int inicial = c.subeNivel ? 100 - suma : 100;
    meditacion(0).setCompletado(c.completadaAntes);
    DatosJuego::setExperiencia(inicial);
    DatosJuego::setNumPlumas(10);
    DatosJuego::setFechUltimaMeditacion(c.primeraDelDia ? ayer : hoy);
    DatosJuego::setMensajeGratis(false);

    AbrirReproductor();
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    tb.step();

    EXPECT_EQ(DatosJuego::experiencia(), inicial + suma);
    EXPECT_EQ(DatosJuego::numPlumas(), c.subeNivel ? 15 : 10);
    // The day is recorded whether or not a level was reached.
    EXPECT_EQ(DatosJuego::mensajeGratis(), c.primeraDelDia);
    EXPECT_EQ(DatosJuego::fechUltimaMeditacion().day, hoy.day);
    EXPECT_EQ(controlador->ventanaMensaje->active_self(), c.subeNivel);
    // The daily reward waits for the level-up pop-up to close.
    EXPECT_EQ(controlador->ventanaRecompensaDiaria->active_self(), c.primeraDelDia && !c.subeNivel);
    // Whichever card shows, it tells the experience earned.
    const std::string ganada = "+" + std::to_string(suma) + " de experiencia";
    if (c.subeNivel) {
        EXPECT_EQ(controlador->txtExperienciaLevelUp->content, ganada);
    }
    if (c.primeraDelDia) {
        // After a level-up the daily card has no text yet; it gets it when its turn comes.
        EXPECT_EQ(controlador->txtExperienciaDiaria->content, c.subeNivel ? "" : ganada);
    }
    tb.step(12);
    if (c.subeNivel) {
        tap("VentanaLevelUp/BtnCerrar");
        EXPECT_FALSE(controlador->ventanaMensaje->active_self());
        // Closing the level-up card is what brings up the waiting daily one, within the frame of
        // the tap.
        EXPECT_EQ(controlador->ventanaRecompensaDiaria->active_self(), c.primeraDelDia);
        if (c.primeraDelDia) {
            EXPECT_EQ(controlador->txtExperienciaDiaria->content, ganada);
        }
    }
}

// The eight combinations of the three flags.
INSTANTIATE_TEST_SUITE_P(Desenlaces, Recompensas,
                         ::testing::Values(Desenlace{false, false, false}, Desenlace{false, false, true},
                                           Desenlace{false, true, false}, Desenlace{false, true, true},
                                           Desenlace{true, false, false}, Desenlace{true, false, true},
                                           Desenlace{true, true, false}, Desenlace{true, true, true}));

TEST_F(Reproductor, TheSecondFinishOfTheDayShowsNoDailyReward) {
    // A date long past makes the first finish below the first of its day.
    DatosJuego::setFechUltimaMeditacion({2020, 1, 1, 0, 0, 0});
    // Two first finishes stay within the level that starts at 450.
    DatosJuego::setExperiencia(460);
    AbrirReproductor();
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    tb.step(12);
    ASSERT_TRUE(controlador->ventanaRecompensaDiaria->active_self());
    tap("VentanaRecompensaDiaria/BtnCerrar");
    ASSERT_FALSE(controlador->ventanaRecompensaDiaria->active_self());

    // The list now offers the second meditation, opened by the first finish, so this one pays 100
    // as well: 460, 560, 660.
    Empezar();
    tap("Reproductor/BtnPlay");
    tb.music.finish();
    tb.step(12);
    EXPECT_FALSE(controlador->ventanaRecompensaDiaria->active_self());
    EXPECT_FALSE(controlador->ventanaMensaje->active_self());
}

TEST_F(Reproductor, ATrackOfLengthZeroLeavesTheBarEmptyAndTheClockAtZero) {
    // Replaces the length given in SetUp, before the player reads it. The bar's fraction would
    // otherwise be a division by zero.
    tb.music.set_duration(meditacion(0).nombreAudioFile(), 0);
    AbrirReproductor();
    EXPECT_EQ(tiempo(), "00:00");
    // Called directly, which runs no frame of its own, unlike a tap.
    r->OnPlayPauseClick();
    tb.step(3);
    EXPECT_EQ(r->sliderTiempo->fill_amount, 0.0f);
    EXPECT_EQ(tiempo(), "00:00");
}

}  // namespace
