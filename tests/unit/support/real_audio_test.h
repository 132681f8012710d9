#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

#include "support/audio_media.h"
#include "platform/sdl/audio/sdl_audio_device.h"
#include "platform/sdl/audio/sdl_music_player.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

// The desktop audio on the real SDL_mixer, on SDL's dummy driver unless the
// environment names another: it plays in real time, silently. Frames of a
// test backend deliver what the audio thread posts.
class RealAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!audio_test::media().ok) GTEST_SKIP() << audio_test::media().error;
        platform::services().settings.data_dir = audio_test::media().data().string();
        ASSERT_TRUE(device->open());
        player = std::make_unique<platform::SdlMusicPlayer>(device, backend.engine);
    }
    void TearDown() override {
        player.reset();
        device->close();
    }

    bool run_until(const std::function<bool()>& done, double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            backend.step();
            if (done()) return true;
            SDL_Delay(5);
        }
        return false;
    }
    void run_for(double seconds) {
        run_until([] { return false; }, seconds);
    }

    platform::testing::TestBackend backend;
    std::shared_ptr<platform::SdlAudioDevice> device = std::make_shared<platform::SdlAudioDevice>();
    std::unique_ptr<platform::SdlMusicPlayer> player;
};
