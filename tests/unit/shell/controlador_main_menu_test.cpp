/*
 * Checks the main menu through its controller: the stored progress and sound setting it shows on
 * opening, the music, the angel's tap animation and the window that tells of store trouble. Each
 * test sets its preferences, opens the screen with Abrir, presses nodes with Tocar and advances
 * time in steps, then reads the controller's fields, the preferences or the fake audio source.
 * Values must be stored before Abrir, because the menu takes them in at opening. What has already
 * been told about the store outlasts a screen, so the fixture clears it around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/armature.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "pantalla_prueba.h"
#include "shell/aviso_almacen.h"
#include "shell/controlador_main_menu.h"
#include "app/pantallas.h"
#include "state/datos_juego.h"

using namespace platform;
using platform::testing::FakeAudioSource;

namespace {

// A step lasts 0.05 s, so ten of them move an animation on by about half a second. The music
// source, the angel and its states are there once the menu is open: call Abrir before using the
// helpers.
class MenuPrincipal : public PantallaPrueba<ControladorMainMenu> {
protected:
    MenuPrincipal() : PantallaPrueba("MainMenu", 0.05f) {}
    void SetUp() override {
        PantallaPrueba::SetUp();
        AvisoAlmacen::Reiniciar();
    }
    void TearDown() override { AvisoAlmacen::Reiniciar(); }
    FakeAudioSource& musica() { return *tb.audio.sources().at(0); }
    Armature& angel() { return *c->angelAnimation; }
    // The newest state on the angel's layer 0.
    const AnimationState& actual() { return angel().states().back(); }
};

TEST_F(MenuPrincipal, AnEmptyStoreShowsTenFeathersSoundOnAndLevelOne) {
    Abrir();
    EXPECT_EQ(c->cantPlumas->content, "10");
    EXPECT_EQ(c->txtNivel->content, "1");
    EXPECT_EQ(c->audio->sprite, c->audioOn);
    EXPECT_NE(c->audioOn, c->audioOff);
    // The music starts with the menu, audible.
    EXPECT_TRUE(musica().is_playing());
    EXPECT_FALSE(musica().mute());
}

TEST_F(MenuPrincipal, ShowsTheStoredValuesAsTheyStandWhenItOpens) {
    struct Caso {
        int experiencia;
        int plumas;
        std::string nivel;
        float barra;
    };
    const auto& filas = DatosJuego::dataNiveles().niveles;
    // The table below reads rows 1 and 2, so a shorter level list has to stop the test here,
    // before the indexing.
    ASSERT_GE(filas.size(), 3u);
    const int a = filas[1].expNecesaria, b = filas[2].expNecesaria;
    // The bar runs from 0.1 to 0.9, so the expected fill is 0.1 plus 0.8 times the share of the
    // current level already covered. With thresholds of 100 and 200 the third row stores 150,
    // covers 50 of 100 and expects 0.5. That row also stores 0 feathers, which must show as "0"
    // and not as the 10 of an empty store.
    const Caso casos[] = {
        {0, 10, "1", 0.1f},                                              // no progress
        {a, 3, "2", 0.1f},                                               // a level just reached
        {(a + b) / 2, 0, "2", 0.1f + 0.8f * float((a + b) / 2 - a) / float(b - a)},
        {filas.back().expNecesaria, 250, std::to_string(filas.size()), 0.9f},  // top level
    };
    for (const Caso& k : casos) {
        tb.preferences.set_int("Experiencia", k.experiencia);
        tb.preferences.set_int("NumeroPlumas", k.plumas);
        Abrir();
        SCOPED_TRACE(k.experiencia);
        EXPECT_EQ(c->txtNivel->content, k.nivel);
        EXPECT_EQ(c->cantPlumas->content, std::to_string(k.plumas));
        EXPECT_NEAR(c->progresoNivel->fill_amount, k.barra, 1e-5);
    }
    // Set once: later changes wait for the next opening.
    tb.preferences.set_int("NumeroPlumas", 99);
    tb.step(3);
    EXPECT_EQ(c->cantPlumas->content, "250");
}

TEST_F(MenuPrincipal, TheSoundButtonTwiceReturnsSettingMusicAndIcon) {
    Abrir();
    Tocar("BtnAudio");
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(tb.preferences.get_int("Audio", -1), 0);
    EXPECT_TRUE(musica().mute());
    EXPECT_TRUE(musica().is_playing());  // silent, not stopped
    EXPECT_EQ(c->audio->sprite, c->audioOff);

    Tocar("BtnAudio");
    EXPECT_EQ(tb.preferences.get_int("Audio", -1), 1);
    EXPECT_FALSE(musica().mute());
    EXPECT_EQ(c->audio->sprite, c->audioOn);
    // One "play" over both taps: the button changes only the mute, and playback runs on from the
    // opening.
    EXPECT_EQ(std::count(musica().calls.begin(), musica().calls.end(), "play"), 1);
}

TEST_F(MenuPrincipal, WithSoundOffItOpensMutedWithTheOffIcon) {
    DatosJuego::setAudioPrendido(false);
    Abrir();
    EXPECT_EQ(c->audio->sprite, c->audioOff);
    EXPECT_TRUE(musica().is_playing());
    EXPECT_TRUE(musica().mute());
}

TEST_F(MenuPrincipal, ComingBackDoesNotRestartTheMusic) {
    Abrir();
    // Lets the music move away from its start, so that a restart on return would show as a smaller
    // position.
    tb.step(20);
    Tocar("BtnNiveles");
    tb.step();
    ASSERT_EQ(tb.engine.current_screen(), "Niveles");
    double at = musica().position();
    Abrir();
    EXPECT_EQ(tb.audio.sources().size(), 1u);
    EXPECT_EQ(std::count(musica().calls.begin(), musica().calls.end(), "play"), 1);
    EXPECT_GE(musica().position(), at);
}

TEST_F(MenuPrincipal, ATapPlaysLookUpOnceThenIdleLoops) {
    Abrir();
    tb.step(10);
    ASSERT_EQ(actual().name, "idle");  // the armature's own resting animation

    Tocar("Angel");
    EXPECT_EQ(actual().name, "look-up");
    EXPECT_EQ(actual().play_times, 1);
    EXPECT_EQ(angel().states().size(), 1u);  // switched at once: idle is gone
    // Copied now, because the look-up state is replaced by idle before the value is used.
    float duracion = actual().animation->duration;

    int frames = 0;
    // The cap of 200 frames, 10 s, ends the loop if look-up does not finish.
    while (actual().name == "look-up" && frames < 200) {
        tb.step();
        ++frames;
    }
    // Frames are whole, so the measured time may differ from the real duration by up to two of
    // them, 0.1 s.
    EXPECT_NEAR(frames * tb.frame_time, duracion, 2 * tb.frame_time);
    EXPECT_EQ(actual().name, "idle");
    EXPECT_EQ(actual().play_times, 0);

    // Idle goes on for ever, with no further change.
    const AnimationState* idle = &actual();
    tb.step(400);
    EXPECT_EQ(&actual(), idle);
    EXPECT_FALSE(idle->complete);
}

TEST_F(MenuPrincipal, ATapDuringLookUpStartsItAgain) {
    Abrir();
    Tocar("Angel");
    tb.step(10);
    float antes = actual().time;
    // The first run must be well under way, or a smaller time after the second tap would prove
    // little.
    ASSERT_GT(antes, 0.3f);
    Tocar("Angel");
    EXPECT_EQ(actual().name, "look-up");
    EXPECT_LT(actual().time, antes);
}

TEST_F(MenuPrincipal, ACompleteOfAnotherAnimationChangesNothing) {
    Abrir();
    Tocar("Angel");
    tb.step(3);
    const AnimationState* mirando = &actual();
    float t = mirando->time;
    // Near misses of "look-up": a longer name would pass a prefix comparison, and a capital letter
    // one that ignores case. No step runs in between, so the time must stay exactly equal.
    for (const char* otro : {"idle", "look-upx", "Look-up", ""}) {
        AnimationEvent e{Armature::kComplete, otro, 0, ""};
        c->OnAnimationComplete(Armature::kComplete, e);
        EXPECT_EQ(angel().states().size(), 1u) << otro;
        EXPECT_EQ(&actual(), mirando) << otro;
        EXPECT_EQ(actual().time, t) << otro;
    }
}

TEST_F(MenuPrincipal, TroublesOfTheStoreAreToldOncePerRun) {
    struct Caso {
        const char* nombre;
        PreferenceStatus estado;
        const char* primero;
        const char* segundo;  // on the next visit
    } const casos[] = {
        {"sound", {false, true}, nullptr, nullptr},
        {"reset", {true, true}, "Progreso recuperado", nullptr},
        {"not saving", {false, false}, "No se puede guardar", nullptr},
        {"both", {true, false}, "No se puede guardar", "Progreso recuperado"},
    };
    const std::string ventana = "MensajeAlmacen";
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        AvisoAlmacen::Reiniciar();
        tb.preferences.condition = k.estado;
        // Three visits for each row, the last with nothing left to tell. For "both" the first
        // visit shows "No se puede guardar", the second "Progreso recuperado" and the third no
        // window.
        for (const char* titulo : {k.primero, k.segundo, static_cast<const char*>(nullptr)}) {
            Abrir();
            tb.step(10);
            // The window's node is in the screen even with nothing to tell; only its active state
            // differs.
            Node* v = N(ventana);
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->active_in_hierarchy(), titulo != nullptr);
            if (!titulo) continue;
            EXPECT_EQ(N(ventana + "/PopUp/Titulo")->get<Text>()->content, titulo);
            EXPECT_FALSE(N(ventana + "/PopUp/Descripcion")->get<Text>()->content.empty());
            Tocar(ventana + "/PopUp/BtnAceptar");
            EXPECT_FALSE(v->active_in_hierarchy());
        }
    }
}

}  // namespace
