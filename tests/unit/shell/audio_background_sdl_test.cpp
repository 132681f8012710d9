/*
 * Plays the menus' music and a meditation track together on the real mixer, and checks that muting
 * does not stop or rewind the music. SetUp puts an SDL source factory in the global audio service
 * before it loads the screen, and TearDown takes things down in the opposite order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/real_audio_test.h"
#include "platform/sdl/audio/sdl_audio_source.h"
#include "shell/audio_background.h"
#include "app/pantallas.h"

using namespace platform;

namespace {

// The menus' music as the app plays it: the template's clip, rendered by the
// build, on the real mixer beside a meditation track.
class MusicaDeFondoReal : public RealAudioTest {
protected:
    void SetUp() override {
        RealAudioTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure()) return;
        if (!std::filesystem::exists(std::filesystem::path(VELUNORA_MEDIA_DIR) / "audio" / "fondo_musica.ogg"))
            GTEST_SKIP() << "the background music is not built";
        sources = std::make_unique<SdlAudioSourceFactory>(device, std::vector<std::string>{VELUNORA_MEDIA_DIR});
        services().audio = sources.get();
        RegistrarPantallas(backend.engine);
        backend.engine.load_screen("Niveles");
        backend.step();
    }
    void TearDown() override {
        // The player goes before its source's device.
        backend.engine.clear();
        // The service holds a plain pointer, so it is redirected before the factory is destroyed.
        services().audio = &backend.audio;
        sources.reset();
        RealAudioTest::TearDown();
    }

    AudioSource& fuente() { return *AudioBackground::instancia()->audioSource; }

    std::unique_ptr<SdlAudioSourceFactory> sources;
};

TEST_F(MusicaDeFondoReal, PlaysWithAMeditationAndRunsOnWhileMuted) {
    AudioBackground::Play();
    ASSERT_TRUE(fuente().loaded());
    EXPECT_GT(fuente().length(), 60.0);
    TrackId t = player->load("tono_3s.mp3");
    ASSERT_NE(t, kNoTrack);
    player->play(t, {});
    run_for(0.3);
    EXPECT_TRUE(fuente().is_playing());
    EXPECT_TRUE(player->is_playing(t));
    EXPECT_GT(fuente().position(), 0.15);

    AudioBackground::setMute(true);
    double antes = fuente().position();
    run_for(0.3);
    EXPECT_TRUE(fuente().is_playing());
    // Half of the 0.3 seconds is enough, which leaves room for mixer delay: from 0.30 the position
    // must pass 0.45.
    EXPECT_GT(fuente().position(), antes + 0.15);
    EXPECT_TRUE(player->is_playing(t));

    // Audible again from where the silence had reached.
    antes = fuente().position();
    AudioBackground::setMute(false);
    EXPECT_GE(fuente().position(), antes);
    // The lower bound catches a restart from zero, this one a jump ahead.
    EXPECT_LT(fuente().position(), antes + 0.1);
}

}  // namespace
