/*
 * Drives the background music through a fake audio source with a fixed frame time, so play, mute,
 * pause and fades can be read back as recorded commands and positions. The music starts at the
 * template's volume of 0.35, while resuming and fading work with 0.5 as the full level. Muting
 * leaves the clock running and pausing stops it, and neither way back issues a second play. The
 * source appears on first use of the player, so tests call AudioBackground before they ask for
 * fuente().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/testing/test_backend.h"
#include "shell/audio_background.h"
#include "app/pantallas.h"
#include "state/datos_juego.h"

using namespace platform;
using platform::testing::FakeAudioSource;
using platform::testing::TestBackend;

namespace {

// The music player on the testing backend: frames of 0.1 s, so a fade of
// 0.75 s takes eight steps. The fake source records every command.
class MusicaDeFondo : public ::testing::Test {
protected:
    void SetUp() override {
        RegistrarPantallas(tb.engine);
        tb.engine.load_screen("Niveles");
        tb.step();
    }

    // Also checks that exactly one source exists. With none, the expectation fails but does not
    // return, and front() on an empty list is undefined, so the player must have been used first.
    FakeAudioSource& fuente() {
        EXPECT_EQ(tb.audio.sources().size(), 1u);
        return *tb.audio.sources().front();
    }
    long count(const std::string& call) { return std::count(fuente().calls.begin(), fuente().calls.end(), call); }
    // The volumes set since the call with index `from`.
    std::vector<float> volumes_from(std::size_t from) {
        std::vector<float> v;
        const auto& calls = fuente().calls;
        // The prefix "volume " has seven characters, so substr(7) leaves the number: "volume 0.35"
        // gives 0.35. Other commands are passed over.
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].rfind("volume ", 0) == 0) v.push_back(std::stof(calls[i].substr(7)));
        return v;
    }

    TestBackend tb{0.1f};
};

TEST_F(MusicaDeFondo, IsMadeOnceFromItsTemplateAndOutlivesScreens) {
    EXPECT_TRUE(tb.audio.sources().empty());  // nothing until first use
    AudioBackground* a = AudioBackground::instancia();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fuente().clip(), "audio/fondo_musica.ogg");
    EXPECT_EQ(fuente().volume(), 0.35f);
    EXPECT_FALSE(fuente().mute());
    EXPECT_FALSE(fuente().is_playing());  // the template leaves it stopped

    tb.engine.load_screen("MenuOpciones");
    tb.step(2);
    EXPECT_EQ(AudioBackground::instancia(), a);
    EXPECT_EQ(tb.audio.sources().size(), 1u);
    EXPECT_NE(tb.engine.find(kPlantillaAudioBackground), nullptr);

    // Destroyed by someone: the next use makes a fresh one.
    tb.engine.find(kPlantillaAudioBackground)->destroy();
    AudioBackground* b = AudioBackground::instancia();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // The sources are counted after a frame, once the destroyed player's source has had its chance
    // to go.
    tb.step();
    EXPECT_EQ(tb.audio.sources().size(), 1u);
    EXPECT_EQ(fuente().volume(), 0.35f);
}

TEST_F(MusicaDeFondo, WithSoundOffTheFirstPlayRunsSilentlyAndSoundOnIsAudibleAtOnce) {
    DatosJuego::setAudioPrendido(false);
    AudioBackground::Play();
    EXPECT_TRUE(fuente().is_playing());
    EXPECT_TRUE(fuente().mute());
    tb.step(10);
    EXPECT_NEAR(fuente().position(), 1.0, 1e-3);  // one second of silent music

    AudioBackground::setMute(false);
    EXPECT_FALSE(fuente().mute());
    EXPECT_TRUE(fuente().is_playing());
    EXPECT_NEAR(fuente().position(), 1.0, 1e-3);  // where it was, not from the start
    // A single play shows that turning the sound on lifts the mute and does not start the clip
    // again.
    EXPECT_EQ(count("play"), 1);
}

TEST_F(MusicaDeFondo, ASecondPlayDoesNotRestart) {
    AudioBackground::Play();
    tb.step(6);
    double at = fuente().position();
    ASSERT_GT(at, 0.4);
    AudioBackground::Play();
    EXPECT_EQ(count("play"), 1);
    EXPECT_EQ(fuente().position(), at);
}

TEST_F(MusicaDeFondo, PauseAndUnpauseAtOnceResumeWhereItWasAtHalfVolume) {
    AudioBackground::Play();
    tb.step(6);
    AudioBackground::Pause(false);
    EXPECT_FALSE(fuente().is_playing());
    EXPECT_EQ(fuente().volume(), 0.35f);  // pausing leaves the volume alone
    double at = fuente().position();
    tb.step(5);
    EXPECT_EQ(fuente().position(), at);

    AudioBackground::UnPause(false);
    EXPECT_TRUE(fuente().is_playing());
    // Resuming sets 0.5 even without a fade, so the template's 0.35 is not restored.
    EXPECT_EQ(fuente().volume(), 0.5f);
    EXPECT_EQ(count("play"), 1);
    tb.step(2);
    EXPECT_GT(fuente().position(), at);
}

TEST_F(MusicaDeFondo, AFadeOutRunsFromHalfVolumeToSilenceAndThenPauses) {
    AudioBackground::Play();
    tb.step(2);
    // Remember the end of the log, so that the volume set before the fade does not count as part
    // of it.
    std::size_t from = fuente().calls.size();
    AudioBackground::Pause(true);
    // Four frames are 0.4 s, still inside the 0.75 s fade. The six after them reach 1.0 s, past
    // its end, when the pause must have come.
    tb.step(4);
    EXPECT_TRUE(fuente().is_playing());
    tb.step(6);
    EXPECT_FALSE(fuente().is_playing());
    EXPECT_EQ(count("pause"), 1);
    std::vector<float> v = volumes_from(from);
    ASSERT_GE(v.size(), 7u);
    EXPECT_LE(v.front(), 0.5f);
    EXPECT_GT(v.front(), 0.35f);  // from 0.5 whatever the volume was
    // Sorted when read backwards means the volume never rises during the fade.
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));
    EXPECT_EQ(v.back(), 0.0f);
}

TEST_F(MusicaDeFondo, AFadeOutStoppedByAFadeInNeverPauses) {
    AudioBackground::Play();
    tb.step(2);
    AudioBackground::Pause(true);
    tb.step(3);  // well inside the 0.75 s
    std::size_t from = fuente().calls.size();
    AudioBackground::UnPause(true);
    tb.step(20);
    // The twenty frames last 2 s, far beyond the end of the first fade. Had the fade-in not
    // cancelled it, its closing pause would show here.
    EXPECT_EQ(count("pause"), 0);
    EXPECT_TRUE(fuente().is_playing());
    std::vector<float> v = volumes_from(from);
    ASSERT_GE(v.size(), 7u);
    // A linear fade would reach 0.5 * 0.1 / 0.75 = 0.067 on its first frame, just under this limit
    // of 0.071. Starting from the volume the fade-out had left would exceed it.
    EXPECT_LE(v.front(), 0.5f / 7);  // the fade-in starts from silence
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_EQ(v.back(), 0.5f);
    EXPECT_EQ(fuente().volume(), 0.5f);
}

TEST_F(MusicaDeFondo, AFadeInAfterAFinishedFadeOutResumesThePausedMusic) {
    AudioBackground::Play();
    tb.step(2);
    AudioBackground::Pause(true);
    tb.step(10);
    ASSERT_FALSE(fuente().is_playing());
    double at = fuente().position();
    AudioBackground::UnPause(true);
    EXPECT_TRUE(fuente().is_playing());  // at once, not at the end of the fade
    tb.step(10);
    EXPECT_EQ(fuente().volume(), 0.5f);
    EXPECT_GT(fuente().position(), at);
    EXPECT_EQ(count("play"), 1);
}

TEST_F(MusicaDeFondo, WithoutAudioEveryOperationDoesNothing) {
    // The service is removed before the player is first used, so the player is built without a
    // source and has to bear null in each operation, including the frames of a fade.
    services().audio = nullptr;
    AudioBackground::Play();
    AudioBackground::setMute(true);
    AudioBackground::Pause(true);
    AudioBackground::UnPause(true);
    tb.step(10);
    EXPECT_NE(AudioBackground::instancia(), nullptr);
    EXPECT_EQ(AudioBackground::instancia()->audioSource, nullptr);
}

}  // namespace
