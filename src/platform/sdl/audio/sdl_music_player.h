#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/watch.h"
#include "platform/music_player.h"

typedef struct _Mix_Music Mix_Music;

namespace platform {

class Engine;
class SdlAudioDevice;

// The music player on SDL_mixer's music stream: one Mix_Music per track,
// the track that plays (or is paused) held by the stream. The end of a track
// is reported by SDL_mixer on its audio thread and handed to the main thread
// through the engine's queue.
class SdlMusicPlayer : public MusicPlayer {
public:
    SdlMusicPlayer(std::shared_ptr<SdlAudioDevice> device, Engine& engine);
    ~SdlMusicPlayer() override;
    SdlMusicPlayer(const SdlMusicPlayer&) = delete;
    SdlMusicPlayer& operator=(const SdlMusicPlayer&) = delete;

    TrackId load(const std::string& file_name) override;
    bool can_load() override;
    std::int32_t duration_ms(TrackId track) override;
    void play(TrackId track, Completion on_end) override;
    void pause(TrackId track) override;
    void seek(TrackId track, std::int32_t position_ms) override;
    std::int32_t position_ms(TrackId track) override;
    bool is_playing(TrackId track) override;
    void set_volume(TrackId track, float left, float right = -1.0f) override;
    void unload(TrackId track) override;

    // A plain file name, no way out of the data folder.
    static bool acceptable_name(const std::string& file_name);

private:
    struct Track {
        Mix_Music* music = nullptr;
        std::int32_t duration_ms = 0;
        std::int32_t position_ms = 0;  // while the stream does not hold it
        bool playing = false;
        float left = 1.0f;
        float right = 1.0f;
        Completion on_end;
    };

    Track* find(TrackId track);
    // Notices that the stream's track reached its end (its completion is
    // on its way from the audio thread).
    void sync();
    // Takes the current track off the stream, keeping its position.
    void stop_current();
    void ended(std::uint64_t generation);

    std::shared_ptr<SdlAudioDevice> device_;
    Engine& engine_;
    std::map<TrackId, Track> tracks_;
    TrackId next_id_ = 1;
    TrackId current_ = kNoTrack;  // on the stream, playing or paused
    // Every start and every deliberate stop moves the generation on, so a
    // stop report that the audio thread sent for an older playback is
    // recognised and dropped.
    std::atomic<std::uint64_t> generation_{0};
    TrackId started_ = kNoTrack;  // whose natural end the generation awaits
    Lifetime lifetime_;
};

}  // namespace platform
