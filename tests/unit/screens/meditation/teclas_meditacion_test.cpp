// The meditations screen with the keyboard and the mouse wheel, as a desktop
// user meets it: Escape and Backspace are the phone's back button, Space
// plays and pauses, Tab and Return reach every control, the wheel scrolls
// the theme list.
#include <gtest/gtest.h>

#include <string>

#include "paneles_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/keyboard.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/reproductor_meditacion.h"

using namespace platform;

namespace {

class TeclasMeditacion : public PanelesMeditacion {
protected:
    void SetUp() override {
        PanelesMeditacion::SetUp();
        tb.engine.register_screen("MainMenu", [](Node&) {});
        Descargado(Catalogo()[0]);
        Abrir();
        r = Nodo("").get<ControladorMeditaciones>()->reproductor;
    }
    void Tecla(Key k) {
        tb.engine.key(k);
        tb.step();
        Deslizar();
    }
    void AbrirReproductor() {
        AbrirTema(0);
        Tocar("PanelMeditaciones/BtnAccion");
        Deslizar();
        ASSERT_TRUE(Visible("Reproductor"));
        ASSERT_EQ(Nodo("Reproductor").rect.anchored_position, (Vec2{0, 0}));
    }
    bool PanelMeditacionesEnPantalla() { return Nodo("PanelMeditaciones").rect.anchored_position.x == 0; }

    ReproductorMeditacion* r = nullptr;
};

TEST_F(TeclasMeditacion, BackClosesThePlayerThenTheThemeThenLeavesTheScreen) {
    AbrirReproductor();
    Tocar("Reproductor/BtnPlay");
    ASSERT_TRUE(tb.music.is_playing(r->audioId));

    Tecla(Key::Back);
    // As the close control: stopped, rewound, slid out.
    EXPECT_FALSE(tb.music.is_playing(r->audioId));
    EXPECT_EQ(tb.music.position_ms(r->audioId), 0);
    EXPECT_FALSE(r->tocandoAudio);
    EXPECT_NE(Nodo("Reproductor").rect.anchored_position, (Vec2{0, 0}));
    EXPECT_TRUE(PanelMeditacionesEnPantalla());

    Tecla(Key::Back);
    EXPECT_FALSE(PanelMeditacionesEnPantalla());
    EXPECT_EQ(tb.engine.current_screen(), "MenuMeditaciones");
    Tecla(Key::Back);
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

TEST_F(TeclasMeditacion, SpaceAndThePlayPauseMediaKeyPlayAndPauseInThePlayerOnly) {
    // On the list, Space does nothing.
    AbrirTema(0);
    Tecla(Key::Space);
    EXPECT_EQ(tb.music.playing_track(), kNoTrack);
    Tocar("PanelMeditaciones/BtnAccion");
    Deslizar();

    Tecla(Key::Space);
    EXPECT_TRUE(r->tocandoAudio);
    EXPECT_TRUE(tb.music.is_playing(r->audioId));
    tb.step(int(2 / tb.frame_time));  // two seconds
    Tecla(Key::Space);
    EXPECT_FALSE(r->tocandoAudio);
    const int pausa = tb.music.position_ms(r->audioId);
    EXPECT_GT(pausa, 1000);
    Tecla(Key::MediaPlayPause);
    EXPECT_TRUE(r->tocandoAudio);
    EXPECT_GE(tb.music.position_ms(r->audioId), pausa);
    Tecla(Key::MediaStop);
    EXPECT_FALSE(r->tocandoAudio);
    EXPECT_FALSE(Visible("Reproductor") && Nodo("Reproductor").rect.anchored_position == (Vec2{0, 0}));
}

TEST_F(TeclasMeditacion, TabAndReturnOpenAThemeAndStartItsMeditation) {
    // The first controls of the list screen are its header's, the back
    // control and the timer; the themes follow.
    Tecla(Key::FocusNext);
    EXPECT_EQ(tb.engine.keyboard().focused(), &Nodo("PanelTemas/BtnRegresar"));
    Tecla(Key::FocusNext);
    EXPECT_EQ(tb.engine.keyboard().focused(), &Nodo("PanelTemas/BtnTemporizador"));
    Tecla(Key::FocusNext);
    EXPECT_EQ(tb.engine.keyboard().focused(), &Nodo("PanelTemas/Scroll/Contenedor/Tema0"));
    Tecla(Key::Activate);
    EXPECT_TRUE(PanelMeditacionesEnPantalla());
    // The panel that slid in holds the focus now; walk to its action button.
    Node* accion = &Nodo("PanelMeditaciones/BtnAccion");
    for (int i = 0; i < 20 && tb.engine.keyboard().focused() != accion; ++i) Tecla(Key::FocusNext);
    ASSERT_EQ(tb.engine.keyboard().focused(), accion);
    Tecla(Key::Activate);
    EXPECT_EQ(Nodo("Reproductor").rect.anchored_position, (Vec2{0, 0}));
}

TEST_F(TeclasMeditacion, TheWheelScrollsTheThemeList) {
    ScrollView* lista = Nodo("PanelTemas/Scroll").get<ScrollView>();
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->normalized_position().y, 1.0f);
    const float y0 = Nodo("PanelTemas/Scroll/Contenedor").rect.anchored_position.y;
    tb.engine.pointer_scroll(Centro("PanelTemas/Scroll"), -3);
    tb.step();
    EXPECT_LT(lista->normalized_position().y, 1.0f);
    EXPECT_FLOAT_EQ(Nodo("PanelTemas/Scroll/Contenedor").rect.anchored_position.y - y0,
                    3 * 192.0f);
    tb.engine.pointer_scroll(Centro("PanelTemas/Scroll"), 3);
    tb.step();
    EXPECT_EQ(lista->normalized_position().y, 1.0f);
}

}  // namespace
