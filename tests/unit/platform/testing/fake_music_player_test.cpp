/*
 * Steps a simulated player frame by frame and checks where tracks stand, when their completions
 * run and which commands it records. Loading gives an id, play takes a completion that adds that
 * id to a shared list, and the list then shows whether a track ended and how many times. One track
 * plays at a time: starting another halts the first where it stood.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/music_player.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;
using ::testing::ElementsAre;

namespace {

// The fake as the app meets it: through the services, moved on by frames
// of 0.1 s.
class FakeMusicPlayerTest : public ::testing::Test {
protected:
    FakeMusicPlayerTest() {
        tb.music.set_duration("corta.mp3", 1000);
        tb.step();  // the engine's first frame lasts 0
    }
    MusicPlayer& music() { return *services().music; }
    // The completion holds a pointer to the fixture, so it may run only while the fixture lives.
    MusicPlayer::Completion record() {
        return [this](TrackId t) { ends.push_back(t); };
    }

    TestBackend tb;
    std::vector<TrackId> ends;
};

TEST_F(FakeMusicPlayerTest, IsTheInstalledPlayer) { EXPECT_EQ(services().music, &tb.music); }

TEST_F(FakeMusicPlayerTest, TracksAdvanceWithFrameTimeAndEndOnce) {
    TrackId t = music().load("corta.mp3");
    EXPECT_EQ(music().duration_ms(t), 1000);
    music().play(t, record());
    tb.step(3);
    EXPECT_EQ(music().position_ms(t), 300);
    EXPECT_TRUE(music().is_playing(t));

    // Three frames and seven more make exactly 1000 ms, so the end falls on the tenth; the five
    // after it show that the completion does not repeat.
    tb.step(7);
    EXPECT_THAT(ends, ElementsAre(t));
    tb.step(5);
    EXPECT_THAT(ends, ElementsAre(t));
    EXPECT_FALSE(music().is_playing(t));
    EXPECT_EQ(music().position_ms(t), 1000);
}

TEST_F(FakeMusicPlayerTest, PauseHoldsSeekMovesAndPlayResumes) {
    TrackId t = music().load("corta.mp3");
    music().play(t, record());
    tb.step(4);
    music().pause(t);
    tb.step(3);
    EXPECT_EQ(music().position_ms(t), 400);
    EXPECT_FALSE(music().is_playing(t));

    // Seeking works while paused, and play goes on from there: 800, then 900, then the end at
    // 1000.
    music().seek(t, 800);
    music().play(t, record());
    tb.step(1);
    EXPECT_EQ(music().position_ms(t), 900);
    EXPECT_TRUE(ends.empty());
    tb.step(1);
    EXPECT_THAT(ends, ElementsAre(t));
}

TEST_F(FakeMusicPlayerTest, StoppingIsNeverAnEnd) {
    TrackId a = music().load("corta.mp3");
    TrackId b = music().load("larga.mp3");
    EXPECT_EQ(music().duration_ms(b), tb.music.default_duration_ms);
    music().play(a, record());
    tb.step(5);
    music().play(b, record());
    EXPECT_FALSE(music().is_playing(a));
    tb.step(10);
    // Track a stays at the 500 ms it had reached when b took over.
    EXPECT_EQ(music().position_ms(a), 500);
    music().unload(b);
    tb.step(10);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(tb.music.playing_track(), kNoTrack);
}

TEST_F(FakeMusicPlayerTest, FinishEndsTheCurrentTrackAtOnce) {
    TrackId t = music().load("larga.mp3");
    music().play(t, record());
    // One frame is far short of the track's default length, so the end can only come from this
    // call.
    tb.music.finish();
    tb.step();
    EXPECT_THAT(ends, ElementsAre(t));
}

TEST_F(FakeMusicPlayerTest, RecordsCommandsAsPassed) {
    tb.music.set_unreadable("rota.mp3");
    TrackId t = music().load("corta.mp3");
    music().load("rota.mp3");
    music().load("../corta.mp3");
    music().seek(t, 0);
    music().set_volume(t, 0.5f);
    music().play(t, {});
    music().pause(t);
    music().unload(t);
    // Refused loads are recorded with -1 in place of an id. The volume entry also ends in -1,
    // although the call passed just a track and a level.
    EXPECT_THAT(tb.music.calls, ElementsAre("load corta.mp3 = 1", "load rota.mp3 = -1", "load ../corta.mp3 = -1",
                                            "seek 1 0", "volume 1 0.5 -1", "play 1", "pause 1", "unload 1"));
}

}  // namespace
