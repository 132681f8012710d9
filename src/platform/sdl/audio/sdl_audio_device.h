#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// A decoded clip that the device mixes over the music, looping, sample by
// sample. The audio thread reads it while mixing: touch it under `mutex`.
struct LoopVoice {
    std::mutex mutex;
    std::vector<std::uint8_t> pcm;  // in the device's format
    std::size_t frames = 0;
    std::size_t frame = 0;  // the next frame to mix
    bool playing = false;
    bool loop = true;  // else it stops, rewound, at its end
    bool mute = false;
    int level = 0;  // 0 to 128 (SDL's full volume)
};

// SDL_mixer's output, opened once for the music player and the audio
// sources. The music player owns SDL_mixer's music stream; the sources'
// voices are mixed after it by the device itself, so the music's left/right
// levels (an effect on the mixed stream) reach the music alone. Falls back
// to SDL's silent dummy driver when there is no usable output.
class SdlAudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // False when no output at all could be opened (the reason is logged).
    bool open();
    // Stops everything; voices stay valid but are not mixed any more.
    void close();
    bool is_open() const { return open_; }

    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    std::uint16_t format() const { return format_; }
    int frame_bytes() const { return frame_bytes_; }

    void add_voice(std::shared_ptr<LoopVoice> voice);
    void remove_voice(const LoopVoice* voice);

    // Levels of the music stream per side, 0 to 1.
    void set_music_levels(float left, float right);

    // Runs on the audio thread (or inside a halt of the music) when the
    // music stream stops: it must only hand over to the main thread.
    void set_music_stopped(std::function<void()> hook);

private:
    static void music_stopped();
    static void apply_music_levels(int channel, void* stream, int length, void* self);
    static void mix_voices(void* self, std::uint8_t* stream, int length);

    bool open_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    std::uint16_t format_ = 0;
    int frame_bytes_ = 0;

    std::atomic<float> left_{1.0f};
    std::atomic<float> right_{1.0f};

    std::mutex voices_mutex_;
    std::vector<std::shared_ptr<LoopVoice>> voices_;

    std::mutex hook_mutex_;
    std::function<void()> hook_;
};

}  // namespace platform
