#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The system's media controls (a lock screen's, a desktop's media keys and
// sound menu): what the app's player shows them, and what they ask of it.
// Every call, and the handler, run on the main thread.
class MediaSession {
public:
    enum class Status { Stopped, Playing, Paused };

    struct State {
        Status status = Status::Stopped;
        // What is loaded; empty id and title when nothing is (Stopped).
        std::string track_id;
        std::string title;
        std::int64_t length_us = 0;
        std::int64_t position_us = 0;
        // 0 to 1.
        double volume = 1.0;
        // Who and what it is from, and a picture for it: a local file's
        // full path, empty for none.
        std::string artist;
        std::string album;
        std::string art_path;
    };

    enum class Command { Play, Pause, PlayPause, Stop, Seek, SetPosition, SetVolume };

    struct Request {
        Command command = Command::PlayPause;
        // Seek: the offset, either way; SetPosition: where, within the
        // published track (the backend drops one for another track or
        // outside it).
        std::int64_t position_us = 0;
        // SetVolume: 0 to 1.
        double volume = 0;
    };
    using Handler = std::function<void(const Request&)>;

    virtual ~MediaSession() = default;

    // Cheap enough for every frame: the controls are told of a change of
    // status or track at once, and read the position when they want it.
    virtual void publish(const State& state) = 0;
    // The position jumped (a seek) to this place.
    virtual void seeked(std::int64_t position_us) = 0;
    // Replaces the one handler; an empty one drops the requests.
    virtual void set_handler(Handler handler) = 0;
};

}  // namespace platform
