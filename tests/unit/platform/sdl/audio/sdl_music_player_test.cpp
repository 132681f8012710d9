/*
 * Checks the player's tracks in real time: loading and measuring them, playing, pausing, seeking
 * and unloading, and when a completion is called. The fixture's record() notes each completion's
 * track and thread while run_for() and run_until() let the playback advance. Two rules run through
 * the tests: only one track plays at a time, and a completion means the track reached its end by
 * itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/real_audio_test.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

class SdlMusicPlayerTest : public RealAudioTest {
protected:
    // Completions received, by track id.
    MusicPlayer::Completion record() {
        // The callback keeps a pointer to the fixture, which therefore has to outlive any playback
        // started with it.
        return [this](TrackId t) {
            ends.push_back(t);
            ended_on = std::this_thread::get_id();
        };
    }
    std::vector<TrackId> ends;
    std::thread::id ended_on;
};

TEST_F(SdlMusicPlayerTest, LoadsATrackAndMeasuresIt) {
    TrackId a = player->load("tono_1s.mp3");
    TrackId b = player->load("tono_3s.mp3");
    ASSERT_NE(a, kNoTrack);
    ASSERT_NE(b, kNoTrack);
    EXPECT_NE(a, b);
    // MP3 frames pad the end a little.
    EXPECT_GE(player->duration_ms(a), 1000);
    // Bounded on both sides, so padding is allowed but a wrong measure is not.
    EXPECT_LT(player->duration_ms(a), 1100);
    EXPECT_GE(player->duration_ms(b), 3000);
    EXPECT_LT(player->duration_ms(b), 3100);
    EXPECT_EQ(player->position_ms(a), 0);
    EXPECT_FALSE(player->is_playing(a));
}

TEST_F(SdlMusicPlayerTest, PlaysToTheEndAndReportsItOnceOnTheMainThread) {
    TrackId t = player->load("tono_1s.mp3");
    auto started = std::chrono::steady_clock::now();
    player->play(t, record());
    EXPECT_TRUE(player->is_playing(t));

    ASSERT_TRUE(run_until([&] { return !ends.empty(); }, 5.0));
    // A little under the track's second, to allow for timing while still catching an end reported
    // far too early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    // Running on gives a second, mistaken report the time to arrive before the count is checked.
    run_for(0.3);
    EXPECT_THAT(ends, ElementsAre(t));
    // The completion has to arrive on the thread that runs the test, not on one that SDL uses for
    // audio.
    EXPECT_EQ(ended_on, std::this_thread::get_id());
    EXPECT_FALSE(player->is_playing(t));
    // A finished track rests at its end instead of rewinding; the next play() is what takes it
    // back to the start.
    EXPECT_EQ(player->position_ms(t), player->duration_ms(t));

    // Played again after its end, it starts over.
    player->play(t, record());
    run_for(0.15);
    EXPECT_TRUE(player->is_playing(t));
    EXPECT_LT(player->position_ms(t), 600);
}

TEST_F(SdlMusicPlayerTest, PauseKeepsThePositionAndSeekMovesIt) {
    TrackId t = player->load("tono_3s.mp3");
    player->play(t, record());
    run_for(0.3);
    player->pause(t);
    EXPECT_FALSE(player->is_playing(t));
    std::int32_t at = player->position_ms(t);
    EXPECT_GT(at, 150);
    run_for(0.25);
    EXPECT_EQ(player->position_ms(t), at);

    // While paused, then while playing.
    player->seek(t, 2000);
    EXPECT_NEAR(player->position_ms(t), 2000, 30);
    // play() on a paused track goes on from the sought position, not from zero.
    player->play(t, record());
    run_for(0.1);
    EXPECT_TRUE(player->is_playing(t));
    EXPECT_GT(player->position_ms(t), 2000);
    EXPECT_LT(player->position_ms(t), 2600);
    player->seek(t, 100);
    EXPECT_LT(player->position_ms(t), 300);
    EXPECT_TRUE(player->is_playing(t));
    // Neither the pause nor the seeks may count as an end.
    EXPECT_TRUE(ends.empty());
}

TEST_F(SdlMusicPlayerTest, StoppingIsNeverAnEnd) {
    TrackId a = player->load("tono_1s.mp3");
    // The same file loaded twice gives two independent tracks, each with its own position and
    // state.
    TrackId b = player->load("tono_1s.mp3");
    player->play(a, record());
    run_for(0.2);

    // Another track takes over; the first keeps its place.
    player->play(b, record());
    // Starting b stops a without calling a's completion.
    EXPECT_FALSE(player->is_playing(a));
    EXPECT_TRUE(player->is_playing(b));
    std::int32_t kept = player->position_ms(a);
    EXPECT_GT(kept, 100);

    // And back, from a paused one.
    run_for(0.1);
    player->pause(b);
    player->play(a, record());
    EXPECT_FALSE(player->is_playing(b));
    run_for(0.1);
    EXPECT_TRUE(player->is_playing(a));
    // Taking over again resumes a where it was left, so its position can only be beyond the kept
    // one.
    EXPECT_GT(player->position_ms(a), kept);
    ASSERT_TRUE(run_until([&] { return !ends.empty(); }, 3.0));
    run_for(0.1);
    // One entry for three play() calls: the takeover and the pause left no trace.
    EXPECT_THAT(ends, ElementsAre(a));

    // Unloaded just before its end.
    ends.clear();
    player->play(b, record());
    // At 900 ms of a track of just over 1000, the 20 ms run stops short of the end; the 400 ms
    // after unload() would cover it, so a late report would show.
    player->seek(b, 900);
    run_for(0.02);
    player->unload(b);
    run_for(0.4);
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(player->is_playing(b));
    // An unloaded id can still be asked about: it is not playing and has no duration.
    EXPECT_EQ(player->duration_ms(b), 0);
}

TEST_F(SdlMusicPlayerTest, RefusesNamesOutsideTheDataFolderAndFilesThatDoNotDecode) {
    const std::string hostile[] = {
        "../tono_1s.mp3",  // exists one level up
        "sub/tono_1s.mp3",
        (audio_test::media().data() / "tono_1s.mp3").string(),
        "..",
        "",
        "no_existe.mp3",
        "texto.mp3",
    };
    // A bare file name is the accepted form: a subfolder is refused, and so is the absolute path
    // of the very file that loads by name just below.
    for (const std::string& name : hostile) EXPECT_EQ(player->load(name), kNoTrack) << name;
    EXPECT_NE(player->load("tono_1s.mp3"), kNoTrack);
}

}  // namespace
