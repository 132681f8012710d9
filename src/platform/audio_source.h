#pragma once

#include <memory>
#include <string>

namespace platform {

// An audio source for the app's background music and its short sounds. It
// plays alongside the music player's tracks. Every call is for the main thread.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Loads a clip (OGG, MP3 or WAV) by its content name, e.g.
    // "audio/fondo_musica.ogg", replacing any clip and stopping. False when
    // the name leaves the content folders or the clip cannot be read.
    virtual bool load(const std::string& name) = 0;
    virtual bool loaded() const = 0;

    // Starts from the beginning, looping unless set_loop(false) said
    // otherwise; a paused source starts over too.
    virtual void play() = 0;
    // A source that does not loop plays its clip once and then stops,
    // rewound (a bell). Sources loop until told otherwise.
    virtual void set_loop(bool loop) = 0;
    // Stops, keeping the position; unpause() goes on from there.
    virtual void pause() = 0;
    virtual void unpause() = 0;
    // Stops and rewinds.
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;

    // 0 to 1, clamped.
    virtual void set_volume(float volume) = 0;
    virtual float volume() const = 0;
    // A muted source keeps playing silently: its position goes on.
    virtual void set_mute(bool mute) = 0;
    virtual bool mute() const = 0;

    // Seconds into the clip, and the clip's length; 0 with nothing loaded.
    virtual double position() const = 0;
    virtual double length() const = 0;
};

// Makes the audio sources; each belongs to whoever asked for it.
class AudioSourceFactory {
public:
    virtual ~AudioSourceFactory() = default;
    virtual std::unique_ptr<AudioSource> create() = 0;
};

}  // namespace platform
