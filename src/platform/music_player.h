#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Tracks of the native music player are addressed by id.
using TrackId = std::int32_t;
// What load() returns when it cannot load a file; never a real track's id.
inline constexpr TrackId kNoTrack = -1;

// The native music player: MP3 files of the app's data folder, loaded by
// file name and then addressed by id. Positions and durations are in
// milliseconds. Only one track plays at a time: playing another one stops
// the current one where it is, without its completion. Every call is for the
// main thread; an unknown id is ignored (queries answer 0 / false).
class MusicPlayer {
public:
    // Receives the id of the track that ended.
    using Completion = std::function<void(TrackId)>;

    virtual ~MusicPlayer() = default;

    // Loads `file_name` from the data folder, synchronously. Plain file names
    // only: a name with '/' or "..", an empty name, or a file that does not
    // decode gives kNoTrack. Loading the same file twice gives two tracks.
    virtual TrackId load(const std::string& file_name) = 0;
    // Whether load() can give a track at all now (an audio output is open):
    // when not, a kNoTrack says nothing about the file.
    virtual bool can_load() { return true; }
    virtual std::int32_t duration_ms(TrackId track) = 0;

    // Plays from the track's current position (from the start when it had
    // played to its end). `on_end` runs once, on the main thread, when the
    // track reaches its natural end; never on pause, seek, unload or when
    // another track takes over. Playing a track that plays replaces `on_end`.
    virtual void play(TrackId track, Completion on_end) = 0;
    // Stops playback, keeping the position.
    virtual void pause(TrackId track) = 0;
    // Moves the position, clamped to the track; playing or not.
    virtual void seek(TrackId track, std::int32_t position_ms) = 0;
    virtual std::int32_t position_ms(TrackId track) = 0;
    virtual bool is_playing(TrackId track) = 0;

    // Levels from 0 to 1 per channel; a right level of -1 means the same as
    // the left. Kept per track, applied whenever it plays.
    virtual void set_volume(TrackId track, float left, float right = -1.0f) = 0;

    // Stops the track without its completion and forgets it.
    virtual void unload(TrackId track) = 0;
};

}  // namespace platform
