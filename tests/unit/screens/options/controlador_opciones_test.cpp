/*
 * Drives the options screen with simulated taps and fixed-length frames, then checks what it
 * shows, stores and opens. A test prepares the backend tb first, opens the screen with Abrir, acts
 * through Tocar or the controller c, and steps frames until a slide has ended. The information
 * windows share one container that slides over the settings, so the window tests compare which of
 * the two is active and where the container stands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "pantalla_prueba.h"
#include "screens/options/controlador_opciones.h"
#include "shell/audio_background.h"
#include "state/datos_juego.h"
#include "ui/curvas.h"
#include "ui/slider_opciones.h"

using namespace platform;

namespace {

// The options screen on a 1080 × 1920 screen, frames of 0.05 s: a slide of
// 0.25 s takes five.
class Opciones : public PantallaPrueba<ControladorOpciones> {
protected:
    Opciones() : PantallaPrueba("MenuOpciones", 0.05f) {}
    Node& contenedor() { return *c->ventanasInformativas; }
    Node& ventana(const std::string& nombre) {
        return *N("VentanasInformativas/Ventanas/" + nombre);
    }
    float x() { return contenedor().rect.anchored_position.x; }
    // Whether the container stands where the slide from a to b puts it after
    // some whole number of frames.
    bool enLaCurva(float a, float b) {
        // k * 0.05 / 0.25 gives the curve 0.2, 0.4, 0.6, 0.8 and 1.0. Starting at k = 1 leaves out
        // the resting point a, so a container that has not moved yet fails; the half unit of slack
        // absorbs float rounding.
        for (int k = 1; k <= 5; ++k)
            if (std::abs(x() - Curvas::EaseOutQuad(a, b, k * 0.05f / 0.25f)) < 0.5f) return true;
        return false;
    }
};

TEST_F(Opciones, OpensOnTheSettingsWithTheSoundSwitchAsStored) {
    struct Caso {
        int audio;  // -1: nothing stored
        bool on;
    };
    // The case with nothing stored has to come first, because the loop writes the key and does not
    // remove it again. A stored 2 reads as off: of the values tried, just 1 and an absent key mean
    // on.
    for (Caso k : {Caso{-1, true}, Caso{1, true}, Caso{0, false}, Caso{2, false}}) {
        SCOPED_TRACE(k.audio);
        if (k.audio >= 0) tb.preferences.set_int("Audio", k.audio);
        Abrir();
        EXPECT_EQ(c->sliderSonido->estado(), k.on);
        EXPECT_EQ(c->sliderSonido->texto->content, k.on ? "on" : "off");
        EXPECT_TRUE(c->ajustes->active_self());
        EXPECT_FALSE(contenedor().active_self());
    }
}

TEST_F(Opciones, TheSoundSwitchStoresTheSettingAndMutesTheMusicAtOnce) {
    AudioBackground::Play();
    Abrir();
    auto& musica = *tb.audio.sources().at(0);
    ASSERT_FALSE(musica.mute());
    Tocar("Ajustes/Scroll/Lista/FilaSonido/SliderSonido");
    tb.step(6);
    EXPECT_EQ(tb.preferences.get_int("Audio", -1), 0);
    EXPECT_TRUE(musica.mute());
    // Muting leaves the source playing, so switching the sound back on has nothing to restart.
    EXPECT_TRUE(musica.is_playing());
    Tocar("Ajustes/Scroll/Lista/FilaSonido/SliderSonido");
    tb.step(6);
    EXPECT_EQ(tb.preferences.get_int("Audio", -1), 1);
    EXPECT_FALSE(musica.mute());
    // Only the user's changes are stored, not the switch's start.
    EXPECT_EQ(tb.preferences.saves, 2);
}

TEST_F(Opciones, AWindowSlidesInFromTheRightEdgeAndOutAgain) {
    Abrir();
    const float ancho = 1080;
    Tocar("Ajustes/Scroll/Lista/FilaRecordatorio");
    ASSERT_TRUE(contenedor().active_self());
    EXPECT_TRUE(ventana("Recordatorio").active_self());
    EXPECT_EQ(c->tituloVentanaInformativa->content, "Recordatorio");
    EXPECT_EQ(c->ventanaActiva, &ventana("Recordatorio"));
    // Frame by frame along the curve, both showing while it slides.
    int frames = 1;
    // The position is checked before the first step of the loop, and enLaCurva accepts nothing
    // earlier than k = 1, so the tap itself must already have run one frame of the slide. That is
    // why frames starts at 1. The limit of 10 ends the loop if the container never lands exactly
    // on 0.
    for (; x() != 0 && frames < 10; ++frames) {
        EXPECT_TRUE(enLaCurva(ancho, 0)) << x();
        EXPECT_TRUE(c->ajustes->active_self());
        tb.step();
    }
    EXPECT_LE(frames, 5);
    // The settings are switched off once the container covers them, not when the slide begins.
    EXPECT_FALSE(c->ajustes->active_self());

    Tocar("VentanasInformativas/BtnRegresar");
    // On the way back the order is reversed: the settings must show at once, since the departing
    // container uncovers them from the first frame.
    EXPECT_TRUE(c->ajustes->active_self());
    EXPECT_TRUE(contenedor().active_self());
    frames = 1;
    for (; x() != ancho && frames < 10; ++frames) {
        EXPECT_TRUE(enLaCurva(0, ancho)) << x();
        EXPECT_TRUE(contenedor().active_self());
        tb.step();
    }
    EXPECT_LE(frames, 5);
    EXPECT_FALSE(contenedor().active_self());
    EXPECT_FALSE(ventana("Recordatorio").active_self());
}

TEST_F(Opciones, BackDuringTheSlideInEndsOnTheSettingsWithNoWindowLeftOpen) {
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaAcercaDe");
    // One frame out of five, so the back button is pressed while the window is still coming in.
    tb.step();
    Tocar("VentanasInformativas/BtnRegresar");
    // Ten frames are 0.5 s, twice the length of a slide, which leaves time for both the
    // interrupted slide and its reverse to finish.
    tb.step(10);
    EXPECT_TRUE(c->ajustes->active_self());
    EXPECT_FALSE(contenedor().active_self());
    EXPECT_FALSE(ventana("Acerca de").active_self());

    // Opening another window while the last one slides out shows that one only.
    Tocar("Ajustes/Scroll/Lista/FilaAcercaDe");
    tb.step(10);
    Tocar("VentanasInformativas/BtnRegresar");
    tb.step();
    // This arrives one frame into the slide out. The controller has to drop what that slide would
    // do at its end, or it would hide the container and the window just opened.
    c->OnMostrarVentanaInformativa(&ventana("Recordatorio"));
    tb.step(10);
    EXPECT_FALSE(ventana("Acerca de").active_self());
    EXPECT_TRUE(ventana("Recordatorio").active_self());
    EXPECT_TRUE(contenedor().active_self());
    EXPECT_FALSE(c->ajustes->active_self());
    EXPECT_EQ(x(), 0);
}

TEST_F(Opciones, LeavingMidSlideIsSafe) {
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaRecordatorio");
    // The settings stay active during the slide in, so their own back button can still be tapped.
    // The ten frames that follow run past the moment when the abandoned slide would have ended.
    Tocar("Ajustes/BtnRegresar");
    tb.step(10);
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

TEST_F(Opciones, AboutShowsTheVersionTheDeviceReports) {
    // Set before the screen opens; the label is expected to be the word \"Versión\" and this
    // string unchanged.
    tb.system.version = "2.3.4";
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaAcercaDe");
    tb.step(6);
    EXPECT_EQ(c->tituloVentanaInformativa->content, "Acerca de");
    auto* v = tb.engine.find("MenuOpciones/VentanasInformativas/Ventanas/Acerca de/Vista/Contenido/Version");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->get<Text>()->content, "Versión 2.3.4");
}

// A computer has no phone store to rate the app in: the project's page.
TEST_F(Opciones, RateOpensTheProjectsPageAndBackGoesToTheMainMenu) {
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaCalificar");
    // Comparing the whole list also proves that the tap opened a single page.
    EXPECT_EQ(tb.system.opened_urls, std::vector<std::string>{ControladorOpciones::urlProyecto});
    EXPECT_TRUE(ControladorOpciones::urlProyecto.starts_with("https://"));
    EXPECT_NE(ControladorOpciones::urlProyecto, ControladorOpciones::urlTiendaAndroid);
    EXPECT_TRUE(ControladorOpciones::urlTiendaAndroid.starts_with("https://"));
    EXPECT_TRUE(ControladorOpciones::urlTiendaIOS.starts_with("https://"));
    c->OpenURL("https://example.org/velunora");
    EXPECT_EQ(tb.system.opened_urls.back(), "https://example.org/velunora");
    Tocar("Ajustes/BtnRegresar");
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

// The account rows are empty slots in the list until the account layout
// fills them; the visible rows stack without gaps.
TEST_F(Opciones, TheAccountRowsFillTheirSlotsAndTheRowsStackWithoutGaps) {
    Abrir();
    for (const char* hueco : {"FilaCuenta", "OpcionCompartir", "FilaAmigos"}) {
        Node* n = tb.engine.find(std::string("MenuOpciones/Ajustes/Scroll/Lista/") + hueco);
        ASSERT_NE(n, nullptr) << hueco;
        EXPECT_TRUE(n->active_self()) << hueco;
        EXPECT_FALSE(n->children().empty()) << hueco;
    }
    // The value 1e9 marks that no row has been read yet. For the first row the expected gap is the
    // measured gap itself, so the check passes whatever its position; from then on y must fall by
    // 178 a row, for example from 1595 to 1417.
    float arriba = 1e9f;
    for (const char* fila : {"FilaCuenta", "FilaSonido", "FilaRecordatorio", "OpcionCompartir", "FilaAmigos",
                             "FilaRachas", "FilaDescargas", "FilaCalificar", "FilaAcercaDe"}) {
        float y = tb.engine.find(std::string("MenuOpciones/Ajustes/Scroll/Lista/") + fila)->canvas_position().y;
        EXPECT_NEAR(arriba - y, arriba == 1e9f ? arriba - y : 178, 0.01f) << fila;
        arriba = y;
    }
}

}  // namespace
