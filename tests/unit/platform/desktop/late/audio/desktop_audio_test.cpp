/*
 * Checks how DesktopAudio installs itself in the global services and what remains when it goes.
 * One test lets a source outlive the DesktopAudio that made it; the other asks for a driver that
 * does not exist and looks for the fallback in the log. The fixture gathers log lines in a
 * file-level vector through a sink, which TearDown removes again.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/audio_media.h"
#include "platform/audio_source.h"
#include "platform/desktop/late/audio/desktop_audio.h"
#include "platform/log.h"
#include "platform/music_player.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

using namespace platform;

namespace {

std::vector<std::string> logged;
void capture(const std::string& line) { logged.push_back(line); }

class DesktopAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audio_test::media().ok) GTEST_SKIP() << audio_test::media().error;
        // The final 0 keeps a driver already chosen in the environment; the dummy is just the
        // default.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        services().settings.data_dir = audio_test::media().data().string();
        logged.clear();
        set_log_sink(capture);
    }
    void TearDown() override {
        set_log_sink(nullptr);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    platform::testing::TestBackend backend;
};

TEST_F(DesktopAudioTest, InstallsItsServicesAndLeavesSourcesSafeAfterIt) {
    std::unique_ptr<AudioSource> source;
    {
        DesktopAudio audio(services(), {audio_test::media().music().string()});
        ASSERT_TRUE(audio.available());
        // The test backend has its own music and audio objects; different pointers show that they
        // were replaced.
        ASSERT_NE(services().music, &backend.music);
        ASSERT_NE(services().audio, &backend.audio);
        EXPECT_NE(services().music->load("tono_1s.mp3"), kNoTrack);
        source = services().audio->create();
        ASSERT_TRUE(source->load("fondo_2s.ogg"));
        source->play();
    }
    // The services are left null, not set back to the backend's objects, so users must check them
    // after this point.
    EXPECT_EQ(services().music, nullptr);
    EXPECT_EQ(services().audio, nullptr);
    // The app's background music may still hold its source while the
    // scene is torn down.
    source->pause();
    // The device side is gone, so these calls must do nothing harmful, and a load must report
    // failure instead of opening a clip.
    source->unpause();
    source->set_volume(0.5f);
    EXPECT_FALSE(source->load("fondo_2s.ogg"));
    source.reset();
}

TEST_F(DesktopAudioTest, FallsBackToTheDummyDriverAndSaysSo) {
    // Override priority makes this name win even when the environment names a working driver, so
    // the first attempt has to fail.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    DesktopAudio audio(services());
    ASSERT_TRUE(audio.available());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    bool said = false;
    // Looks through all the lines, since others may be logged before or after the one wanted.
    for (const std::string& line : logged) said = said || line.find("dummy driver") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
