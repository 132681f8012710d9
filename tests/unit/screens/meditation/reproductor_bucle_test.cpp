// The player in the desktop frame loop as a user meets it: no script, no
// frame count and no input, so the loop sleeps whenever nothing counts as
// moving. A playing track must keep the clock and the bar going on screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/bucle_real.h"
#include "platform/desktop/app/desktop_app.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/services.h"
#include "platform/testing/fake_music_player.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/reproductor_meditacion.h"
#include "ui/util_ui.h"
#include "paneles_meditacion.h"

using namespace platform;

namespace {

// A track that moves on with the wall clock, as the sound card plays it,
// whether or not the app draws any frame.
class MusicaEnTiempoReal : public platform::testing::FakeMusicPlayer {
public:
    using FakeMusicPlayer::FakeMusicPlayer;
    std::int32_t position_ms(TrackId track) override {
        auto now = std::chrono::steady_clock::now();
        tick(std::chrono::duration<float>(now - last_).count());
        last_ = now;
        return FakeMusicPlayer::position_ms(track);
    }
    void play(TrackId track, Completion on_end) override {
        last_ = std::chrono::steady_clock::now();
        FakeMusicPlayer::play(track, std::move(on_end));
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

class ReproductorEnElBucle : public PanelesMeditacion {
protected:
    void SetUp() override {
        PanelesMeditacion::SetUp();
        services().music = &musica;
        Descargado(Catalogo()[0], 600000);
        for (Meditacion& m : Catalogo()[0].meditaciones) musica.set_duration(m.nombreAudioFile(), 600000);
        Abrir(540, 960);
        AbrirTema(0);
        Tocar("PanelMeditaciones/BtnAccion");
        Deslizar();
        r = Nodo("").get<ControladorMeditaciones>()->reproductor;
        ASSERT_TRUE(r->node().active_in_hierarchy());
        ASSERT_EQ(Texto("Reproductor/TxtTiempo"), "10:00");
    }

    // Runs the real loop, offscreen, for `segundos` of wall-clock time.
    void Correr(double segundos) { CorrerBucleReal(tb, segundos); }

    MusicaEnTiempoReal musica{tb.engine};
    ReproductorMeditacion* r = nullptr;
};

TEST_F(ReproductorEnElBucle, APlayingTrackCountsDownWithNoInputAndAPausedOneStandsStill) {
    Tocar("Reproductor/BtnPlay");
    ASSERT_TRUE(r->tocandoAudio);
    long antes = tb.engine.frame_count();
    Correr(2.5);
    // Over two seconds went by on the sound card; the screen shows them.
    const float jugado = r->sliderTiempo->fill_amount * 600.0f;
    EXPECT_GE(jugado, 2.0f);
    EXPECT_EQ(Texto("Reproductor/TxtTiempo"), UtilUI::FormatearTiempo(600.0f - jugado));
    // Frozen, the loop drew one frame in all; a slow machine still draws many more.
    EXPECT_GT(tb.engine.frame_count() - antes, 5);

    Tocar("Reproductor/BtnPlay");
    ASSERT_FALSE(r->tocandoAudio);
    const std::string pausa = Texto("Reproductor/TxtTiempo");
    antes = tb.engine.frame_count();
    Correr(1.0);
    // Paused, the loop goes back to sleep after a frame or two.
    EXPECT_LT(tb.engine.frame_count() - antes, 10);
    EXPECT_EQ(Texto("Reproductor/TxtTiempo"), pausa);
}

}  // namespace
