/*
 * Drives a source made by SdlAudioSourceFactory through short real clips and checks what it
 * reports about itself: playing, muted, position and length. The fixture adds the factory and one
 * source to the device and player it inherits, and the tests let real time pass with run_for() and
 * run_until(). Position bounds are therefore loose, while states that must hold still, such as
 * paused or rewound, are compared exactly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/real_audio_test.h"
#include "platform/sdl/audio/sdl_audio_source.h"

using namespace platform;

namespace {

class SdlAudioSourceTest : public RealAudioTest {
protected:
    void SetUp() override {
        RealAudioTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it is
        // checked here before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        sources = std::make_unique<SdlAudioSourceFactory>(device, std::vector{audio_test::media().music().string()});
        source = sources->create();
    }
    void TearDown() override {
        // The source goes first because it was made on the device that the base fixture looks
        // after.
        source.reset();
        RealAudioTest::TearDown();
    }

    std::unique_ptr<SdlAudioSourceFactory> sources;
    std::unique_ptr<AudioSource> source;
};

TEST_F(SdlAudioSourceTest, PlaysAlongsideATrackAndGoesOnWhileMuted) {
    ASSERT_TRUE(source->load("fondo_2s.ogg"));
    EXPECT_NEAR(source->length(), 2.0, 0.01);
    TrackId t = player->load("tono_3s.mp3");
    source->play();
    player->play(t, {});
    run_for(0.3);
    EXPECT_TRUE(source->is_playing());
    EXPECT_TRUE(player->is_playing(t));
    // Half of the 0.3 s is left as slack for the output to get going.
    EXPECT_GT(source->position(), 0.15);
    EXPECT_GT(player->position_ms(t), 150);

    source->set_mute(true);
    double before = source->position();
    run_for(0.3);
    EXPECT_TRUE(source->is_playing());
    EXPECT_TRUE(source->mute());
    // Muting silences the clip without holding it: the position keeps advancing, so unmuting would
    // not resume from the old place.
    EXPECT_GT(source->position(), before + 0.15);
    EXPECT_TRUE(player->is_playing(t));
}

TEST_F(SdlAudioSourceTest, PauseHoldsUnpauseGoesOnStopRewinds) {
    ASSERT_TRUE(source->load("fondo_2s.ogg"));
    source->play();
    run_for(0.3);
    source->pause();
    EXPECT_FALSE(source->is_playing());
    double at = source->position();
    EXPECT_GT(at, 0.15);
    run_for(0.2);
    // Exact on purpose: a paused position may not creep at all.
    EXPECT_EQ(source->position(), at);

    source->unpause();
    run_for(0.1);
    EXPECT_TRUE(source->is_playing());
    EXPECT_GT(source->position(), at);

    source->stop();
    EXPECT_FALSE(source->is_playing());
    EXPECT_EQ(source->position(), 0.0);
    source->play();
    EXPECT_TRUE(source->is_playing());
    // Before stop() the clip was well past 0.15 s, so a small position shows that play() began
    // again from the start.
    EXPECT_LT(source->position(), 0.1);
}

TEST_F(SdlAudioSourceTest, LoopsWithoutStopping) {
    ASSERT_TRUE(source->load("fondo_corto.wav"));
    ASSERT_NEAR(source->length(), 0.5, 0.01);
    source->play();
    // A wrap shows as a position lower than the last one. A 0.5 s clip passes its end at about 0.5
    // and 1.0 s, so 1.3 s holds two.
    int wraps = 0;
    double last = 0;
    run_until(
        [&] {
            EXPECT_TRUE(source->is_playing());
            double p = source->position();
            EXPECT_LT(p, source->length());
            if (p < last) ++wraps;
            last = p;
            // Never satisfied, so run_until() goes on polling for the whole 1.3 s.
            return false;
        },
        1.3);
    EXPECT_GE(wraps, 2);
}

// A bell: played once, it stops at its end, rewound, and plays again from
// the start when asked.
TEST_F(SdlAudioSourceTest, NotLoopingItStopsRewoundAtItsEnd) {
    ASSERT_TRUE(source->load("fondo_corto.wav"));
    ASSERT_NEAR(source->length(), 0.5, 0.01);
    // Looping is the default, as the test above relies on, so a single pass has to be asked for.
    source->set_loop(false);
    source->play();
    run_for(0.2);
    EXPECT_TRUE(source->is_playing());
    // About 0.3 s of the clip is left; the longer limit only bounds the wait.
    run_until([&] { return !source->is_playing(); }, 1.5);
    EXPECT_FALSE(source->is_playing());
    EXPECT_EQ(source->position(), 0.0);
    run_for(0.3);
    EXPECT_EQ(source->position(), 0.0) << "it stays where it stopped";

    source->play();
    run_for(0.1);
    EXPECT_TRUE(source->is_playing());
    source->set_loop(true);
    // With the 0.1 s already played this reaches about 1.0 s, twice the clip's length, so it must
    // have gone round.
    run_for(0.9);
    EXPECT_TRUE(source->is_playing()) << "looping again, it goes round";
}

TEST_F(SdlAudioSourceTest, RefusesNamesOutsideItsFoldersAndBrokenClips) {
    const std::string hostile[] = {
        "../fondo_2s.ogg",  // exists one level up
        "audio/../../fondo_2s.ogg",
        (audio_test::media().root / "fondo_2s.ogg").string(),
        "",
        "no_existe.ogg",
        "roto.ogg",
    };
    for (const std::string& name : hostile) {
        EXPECT_FALSE(source->load(name)) << name;
        // Playing after a refused load must do nothing, and the length stays zero.
        source->play();
        EXPECT_FALSE(source->is_playing()) << name;
        EXPECT_EQ(source->length(), 0.0) << name;
    }
    // The same source still takes a good name after all the refusals.
    EXPECT_TRUE(source->load("fondo_2s.ogg"));
}

}  // namespace
