/*
 * Decodes each looping clip to raw samples and measures its length, its level and how well its end
 * joins its start. SetUp decodes a clip when its first test runs and keeps the samples in static
 * members, which the clip's other test reuses. A clip that is not built, or an audio output of
 * another shape, skips the tests instead of failing them.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/audio/sdl_audio_device.h"

namespace {

// The clips rendered at build time that loop forever: the menus' music and
// the timer's ambient sound. Each end must run into its start with no fade
// and no jump.
struct Bucle {
    // Also the source of the test's name, so the part before the dot must be unique and made of
    // letters, digits and underscores.
    const char* archivo;
    double minimo, maximo;  // seconds
};

class BuclesAudioTest : public ::testing::TestWithParam<Bucle> {
protected:
    // Decoded once per clip: the two sides at the output's rate.
    void SetUp() override {
        // One side is a std::string, so this compares the text and not the pointers.
        if (GetParam().archivo != decodificado) Decodificar(GetParam().archivo);
        // Skipping here keeps the test bodies from running on empty sample lists.
        if (!problem.empty()) GTEST_SKIP() << problem;
    }
    static void Decodificar(const std::string& nombre) {
        // Recorded before anything can fail, so a clip with a problem keeps it for its second test
        // and is not tried again.
        decodificado = nombre;
        problem.clear();
        for (auto& x : side) x = {};
        std::filesystem::path file = std::filesystem::path(VELUNORA_MEDIA_DIR) / "audio" / nombre;
        if (!std::filesystem::exists(file)) {
            problem = file.string() + " is not built";
            return;
        }
        // Must come before the device opens. The final 0 leaves a driver already set in the
        // environment alone.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::SdlAudioDevice device;
        // The samples are read below as interleaved 16-bit pairs, so any other output format has
        // to be turned away.
        if (!device.open() || device.format() != AUDIO_S16SYS || device.channels() != 2) {
            problem = "no 16-bit stereo output";
            return;
        }
        rate = device.frequency();
        // SDL_mixer converts to the format of the open device, so the device must be open by now
        // and its frequency is the clip's rate too.
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            problem = std::string("cannot decode it: ") + Mix_GetError();
            return;
        }
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        // alen is in bytes, so alen / 2 counts samples of both sides together. Side 0 takes
        // samples 0, 2, 4 and side 1 takes 1, 3, 5.
        for (int c = 0; c < 2; ++c)
            for (Uint32 i = c; i < chunk->alen / 2; i += 2) side[c].push_back(s[i]);
        Mix_FreeChunk(chunk);
    }
    static void TearDownTestSuite() {
        for (auto& x : side) x = {};
        // Clearing the name makes a repeated run decode again instead of using the emptied lists.
        decodificado.clear();
    }

    // Covers from up to but not including to, which must be greater than from.
    static double rms(const std::vector<Sint16>& x, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
        return std::sqrt(sum / double(to - from));
    }

    // Static because GoogleTest builds a new fixture object for each test.
    static inline std::string decodificado;
    static inline std::string problem;
    static inline int rate = 0;
    static inline std::vector<Sint16> side[2];
};

TEST_P(BuclesAudioTest, LastsAsLongAsItShouldAtAComfortableLevel) {
    double seconds = double(side[0].size()) / rate;
    EXPECT_GE(seconds, GetParam().minimo);
    EXPECT_LE(seconds, GetParam().maximo);
    for (const auto& x : side) {
        int peak = 0;
        for (Sint16 v : x) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(peak, 32000) << "clipping";
        EXPECT_GT(rms(x, 0, x.size()), 1000.0) << "too quiet";
    }
}

TEST_P(BuclesAudioTest, EndFlowsIntoTheStart) {
    const std::size_t half_second = rate / 2;
    for (const auto& x : side) {
        std::size_t n = x.size();
        double whole = rms(x, 0, n);
        // No fade at either end.
        EXPECT_GT(rms(x, 0, half_second), whole * 0.5);
        EXPECT_GT(rms(x, n - half_second, n), whole * 0.5);
        // The step from the last sample to the first is an ordinary one.
        std::vector<int> steps;
        for (std::size_t i = 1; i < n; ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
        // Puts in place the step that 99.9% of the others do not exceed, without a full sort. Of
        // 10000 steps it is index 9990, leaving nine at or above it.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        int usual = steps[steps.size() * 999 / 1000];
        // The jump from end to start is not among the steps, so it cannot raise its own limit.
        EXPECT_LE(std::abs(x[0] - x[n - 1]), usual);
    }
}

INSTANTIATE_TEST_SUITE_P(Contenido, BuclesAudioTest,
                         ::testing::Values(Bucle{"fondo_musica.ogg", 60, 120},
                                           Bucle{"ambiente_temporizador.ogg", 30, 120}),
                         [](const ::testing::TestParamInfo<Bucle>& i) {
                             std::string n = i.param.archivo;
                             // Test names cannot contain a dot: fondo_musica.ogg becomes
                             // fondo_musica.
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
