#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/music_player.h"

namespace platform {
class Engine;
}

namespace platform::testing {

// A music player whose tracks advance by tick(dt) (TestBackend::step ticks
// it with each frame's time before running the frame) and that records the
// commands it gets in `calls`:
//   "load 3_12.mp3 = 1", "play 1", "pause 1", "seek 1 0",
//   "volume 1 0.5 -1" (as passed), "unload 1".
// Completions go through the engine's queue, like the real player's.
class FakeMusicPlayer : public MusicPlayer {
public:
    struct Track {
        std::string file;
        std::int32_t duration_ms = 0;
        double position_ms = 0;
        bool playing = false;
        float left = 1.0f;
        float right = 1.0f;
        Completion on_end;
    };

    explicit FakeMusicPlayer(Engine& engine);

    TrackId load(const std::string& file_name) override;
    std::int32_t duration_ms(TrackId track) override;
    void play(TrackId track, Completion on_end) override;
    void pause(TrackId track) override;
    void seek(TrackId track, std::int32_t position_ms) override;
    std::int32_t position_ms(TrackId track) override;
    bool is_playing(TrackId track) override;
    void set_volume(TrackId track, float left, float right = -1.0f) override;
    void unload(TrackId track) override;

    // Length of the tracks loaded from this file from now on.
    void set_duration(const std::string& file_name, std::int32_t ms) { durations_[file_name] = ms; }
    std::int32_t default_duration_ms = 60000;
    // Loading this file fails, as a file that does not decode.
    void set_unreadable(const std::string& file_name) { unreadable_.insert(file_name); }

    // Moves the playing track on by `dt` seconds; at its end it stops there
    // and its completion is posted.
    void tick(float dt);
    // Plays the current track to its end at once.
    void finish();

    const Track* track(TrackId id) const;
    TrackId playing_track() const { return current_; }
    std::vector<std::string> calls;

private:
    Track* find(TrackId id);
    void reach_end();

    Engine& engine_;
    std::map<std::string, std::int32_t> durations_;
    std::set<std::string> unreadable_;
    std::map<TrackId, Track> tracks_;
    TrackId next_id_ = 1;
    TrackId current_ = kNoTrack;
    std::uint64_t generation_ = 0;  // a start or an unload drops a posted end
};

}  // namespace platform::testing
