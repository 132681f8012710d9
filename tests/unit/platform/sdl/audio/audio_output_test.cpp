/*
 * Measures loudness from what SDL's disk driver wrote, so a level counts only once it has passed
 * through the device and its mixing. The fixture opens one device and puts both a looping source
 * and a track player on it; a test changes a level and calls listen(), which keeps the backend
 * stepping while the file grows and returns the peak of each side. Most checks compare one
 * listen() with an earlier one, so they depend little on how loud the clips are. Without the media
 * or the disk driver the tests skip.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/audio_media.h"
#include "platform/sdl/audio/sdl_audio_device.h"
#include "platform/sdl/audio/sdl_audio_source.h"
#include "platform/sdl/audio/sdl_music_player.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

using namespace platform;

namespace {

// What actually reaches the output, read back from SDL's disk driver (which
// writes the mixed stream to a file, in real time). Each step changes the
// sound, waits, and looks at the frames written well after the change.
class AudioOutputTest : public ::testing::Test {
protected:
    // Sound mixed before a change can still be written after it, so listen() skips this many
    // frames past the size it finds.
    static constexpr std::size_t kMargin = 2048;  // two mixing buffers

    void SetUp() override {
        if (!audio_test::media().ok) GTEST_SKIP() << audio_test::media().error;
        out = audio_test::media().root / ("salida-" + std::to_string(++runs) + ".raw");
        // The file name and the driver hint must both be in place before open(), which is when SDL
        // reads them.
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
        services().settings.data_dir = audio_test::media().data().string();
        ASSERT_TRUE(device->open());
        const char* driver = SDL_GetCurrentAudioDriver();
        if (!driver || std::string(driver) != "disk") GTEST_SKIP() << "SDL has no disk audio driver";
        // The 4 bytes per frame used below hold only for two 16-bit channels; in another format
        // the peaks would mean nothing.
        ASSERT_EQ(device->format(), AUDIO_S16SYS);
        ASSERT_EQ(device->channels(), 2);
        player = std::make_unique<SdlMusicPlayer>(device, backend.engine);
        source = SdlAudioSourceFactory(device, {audio_test::media().music().string()}).create();
    }
    void TearDown() override {
        // Both were built on the device, so they go before it closes. This also runs after a skip
        // in SetUp(), when either may still be null.
        source.reset();
        player.reset();
        device->close();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }

    struct Peaks {
        int left = 0, right = 0;
    };

    std::size_t frames_written() const {
        std::error_code ec;
        auto size = std::filesystem::file_size(out, ec);
        // Two channels of two bytes make a frame. A size that cannot be read, as before the file
        // exists, counts as no frames.
        return ec ? 0 : size / 4;
    }

    // Lets the output run for a while after a change; the loudest sample
    // per side of what was written meanwhile, after the change took hold.
    Peaks listen(double seconds = 0.3) {
        // This can lie beyond the current end of the file; the wait has to carry the output past
        // it.
        std::size_t from = frames_written() + kMargin;
        auto end = SDL_GetTicks() + static_cast<Uint32>(seconds * 1000);
        while (SDL_GetTicks() < end) {
            backend.step();
            SDL_Delay(5);
        }
        std::size_t to = frames_written();
        EXPECT_GT(to, from + 1000) << "the output did not advance";
        std::vector<Sint16> pcm((to - from) * 2);
        std::ifstream in(out, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from * 4));
        in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        Peaks p;
        for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
            // Widened to int, a sample of -32768 has the magnitude 32768, which Sint16 could not
            // hold.
            p.left = std::max(p.left, std::abs(int(pcm[i])));
            p.right = std::max(p.right, std::abs(int(pcm[i + 1])));
        }
        return p;
    }

    // Shared by the tests of one run, so each gets its own file and never counts frames left by
    // another.
    static inline int runs = 0;
    std::filesystem::path out;
    platform::testing::TestBackend backend;
    std::shared_ptr<SdlAudioDevice> device = std::make_shared<SdlAudioDevice>();
    std::unique_ptr<SdlMusicPlayer> player;
    std::unique_ptr<AudioSource> source;
};

TEST_F(AudioOutputTest, BackgroundIsHeardUnlessMutedAtItsVolume) {
    ASSERT_TRUE(source->load("fondo_2s.ogg"));
    // Muted before it plays, so no audible frame can come ahead of the first listen().
    source->set_mute(true);
    source->play();
    Peaks muted = listen();
    EXPECT_EQ(muted.left, 0);
    EXPECT_EQ(muted.right, 0);

    source->set_mute(false);
    Peaks full = listen();
    EXPECT_GT(full.left, 3000);
    EXPECT_GT(full.right, 3000);

    source->set_volume(0.25f);
    Peaks quarter = listen();
    // The tolerance is a share of the full peak: with full at 8000 this accepts 2000 give or take
    // 400.
    EXPECT_NEAR(quarter.left, full.left * 0.25, full.left * 0.05);
    EXPECT_NEAR(quarter.right, full.right * 0.25, full.right * 0.05);
}

TEST_F(AudioOutputTest, TrackLevelsReachEachSideAndOnlyTheTrack) {
    ASSERT_TRUE(source->load("fondo_2s.ogg"));
    TrackId t = player->load("tono_3s.mp3");
    player->set_volume(t, 1.0f, 0.0f);
    player->play(t, {});
    Peaks left_only = listen();
    EXPECT_GT(left_only.left, 12000);  // a half-scale tone
    EXPECT_EQ(left_only.right, 0);

    // A single level goes to both sides, replacing the earlier left-only pair.
    player->set_volume(t, 0.5f);
    Peaks both = listen();
    EXPECT_NEAR(both.left, left_only.left * 0.5, left_only.left * 0.05);
    EXPECT_NEAR(both.right, both.left, both.left * 0.05);

    // The track's levels leave the background alone.
    player->set_volume(t, 1.0f, 0.0f);
    source->set_volume(0.5f);
    source->play();
    Peaks mixed = listen();
    player->pause(t);
    Peaks background = listen();
    // The track sends nothing to the right, so that side holds the background alone; 1500 is half
    // of what the first test asks of it at full volume.
    EXPECT_GT(background.right, 1500);
    EXPECT_NEAR(mixed.right, background.right, background.right * 0.15);
    // On the left the two add up, so the mix must peak above the track by itself.
    EXPECT_GT(mixed.left, left_only.left);
}

}  // namespace
