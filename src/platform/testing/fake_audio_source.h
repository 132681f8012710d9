#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio_source.h"

namespace platform::testing {

class FakeAudioSourceFactory;

// An audio source that plays by tick(dt), looping over its clip's length
// (or once), and records its commands in `calls`: "load audio/fondo.ogg",
// "play", "pause", "unpause", "stop", "volume 0.35", "mute 1", "loop 0".
class FakeAudioSource : public AudioSource {
public:
    ~FakeAudioSource() override;

    bool load(const std::string& name) override;
    bool loaded() const override { return length_ > 0; }
    void play() override;
    void set_loop(bool loop) override;
    bool loops() const { return loop_; }
    void pause() override;
    void unpause() override;
    void stop() override;
    bool is_playing() const override { return playing_; }
    void set_volume(float volume) override;
    float volume() const override { return volume_; }
    void set_mute(bool mute) override;
    bool mute() const override { return mute_; }
    double position() const override { return position_; }
    double length() const override { return length_; }

    void tick(float dt);
    const std::string& clip() const { return clip_; }
    std::vector<std::string> calls;

private:
    friend class FakeAudioSourceFactory;
    struct Registry;
    explicit FakeAudioSource(std::shared_ptr<Registry> registry);

    std::weak_ptr<Registry> registry_;
    std::string clip_;
    double length_ = 0;
    double position_ = 0;
    bool playing_ = false;
    bool loop_ = true;
    bool mute_ = false;
    float volume_ = 1.0f;
};

// Makes fake sources and keeps track of the live ones for the tests.
class FakeAudioSourceFactory : public AudioSourceFactory {
public:
    FakeAudioSourceFactory();
    std::unique_ptr<AudioSource> create() override;

    // Clip lengths in seconds by name; others get `default_length`.
    void set_length(const std::string& name, double seconds);
    void set_default_length(double seconds);
    // Loading this name fails, as a missing clip.
    void set_unreadable(const std::string& name);

    // Advances every live source by `dt` seconds.
    void tick(float dt);
    // The live sources, oldest first.
    const std::vector<FakeAudioSource*>& sources() const;

private:
    std::shared_ptr<FakeAudioSource::Registry> registry_;
};

}  // namespace platform::testing
