/*
 * Drives the fake audio backend through the AudioSource interface and checks its clock, its
 * handling of a clip's end and its command log. The fixture gives one clip a length of 1.0 s and
 * then creates a source. Playback moves with tb.step(), 0.1 s a step, so the expected positions
 * are counts of steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio_source.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;
using ::testing::ElementsAre;

namespace {

class FakeAudioSourceTest : public ::testing::Test {
protected:
    FakeAudioSourceTest() {
        tb.audio.set_length("audio/fondo.ogg", 1.0);
        tb.step();
        source = services().audio->create();
    }
    // Declared before source, so it is destroyed after it and the source does not outlive its
    // backend.
    TestBackend tb;
    std::unique_ptr<AudioSource> source;
};

TEST_F(FakeAudioSourceTest, LoopsAndGoesOnWhileMuted) {
    ASSERT_TRUE(source->load("audio/fondo.ogg"));
    source->play();
    source->set_mute(true);
    tb.step(7);
    EXPECT_TRUE(source->is_playing());
    EXPECT_NEAR(source->position(), 0.7, 1e-6);
    // Twelve steps make 1.2 s, which wraps round the 1.0 s clip to 0.2.
    tb.step(5);
    EXPECT_NEAR(source->position(), 0.2, 1e-6);
}

TEST_F(FakeAudioSourceTest, PauseHoldsAndStopRewinds) {
    ASSERT_TRUE(source->load("audio/fondo.ogg"));
    source->play();
    tb.step(3);
    source->pause();
    tb.step(3);
    EXPECT_NEAR(source->position(), 0.3, 1e-6);
    source->unpause();
    tb.step(1);
    EXPECT_NEAR(source->position(), 0.4, 1e-6);
    source->stop();
    EXPECT_FALSE(source->is_playing());
    EXPECT_EQ(source->position(), 0.0);
}

TEST_F(FakeAudioSourceTest, NotLoopingItStopsRewoundAtItsEnd) {
    ASSERT_TRUE(source->load("audio/fondo.ogg"));
    source->set_loop(false);
    source->play();
    tb.step(9);
    EXPECT_TRUE(source->is_playing());
    tb.step(1);
    EXPECT_FALSE(source->is_playing());
    EXPECT_EQ(source->position(), 0.0);
}

TEST_F(FakeAudioSourceTest, RecordsCommandsAndListsLiveSources) {
    tb.audio.set_unreadable("audio/rota.ogg");
    EXPECT_FALSE(source->load("audio/rota.ogg"));
    EXPECT_FALSE(source->load("../fondo.ogg"));
    source->play();
    EXPECT_FALSE(source->is_playing());
    source->load("audio/fondo.ogg");
    source->set_volume(0.35f);
    source->set_mute(true);
    // Taken while source lives: source.reset() below empties the list, so fake must not be used
    // after it.
    auto& fake = *tb.audio.sources().at(0);
    // Refused loads and the play without a clip are logged too, in order; asking is_playing() is
    // not.
    EXPECT_THAT(fake.calls, ElementsAre("load audio/rota.ogg", "load ../fondo.ogg", "play", "load audio/fondo.ogg",
                                        "volume 0.35", "mute 1"));
    EXPECT_EQ(fake.clip(), "audio/fondo.ogg");
    source.reset();
    EXPECT_TRUE(tb.audio.sources().empty());
}

}  // namespace
