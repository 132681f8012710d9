#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio_source.h"

namespace platform {

class SdlAudioDevice;
struct LoopVoice;

// A clip decoded whole into the device's format and mixed by the device,
// looping without a gap (or once). Its position is the frame the mixer has reached.
class SdlAudioSource : public AudioSource {
public:
    // Content names are looked up in the content folder first, then in
    // each of `media_dirs` (generated media of the build).
    SdlAudioSource(std::shared_ptr<SdlAudioDevice> device, std::vector<std::string> media_dirs);
    ~SdlAudioSource() override;
    SdlAudioSource(const SdlAudioSource&) = delete;
    SdlAudioSource& operator=(const SdlAudioSource&) = delete;

    bool load(const std::string& name) override;
    bool loaded() const override;
    void play() override;
    void set_loop(bool loop) override;
    void pause() override;
    void unpause() override;
    void stop() override;
    bool is_playing() const override;
    void set_volume(float volume) override;
    float volume() const override { return volume_; }
    void set_mute(bool mute) override;
    bool mute() const override;
    double position() const override;
    double length() const override;

private:
    std::string resolve(const std::string& name) const;

    std::shared_ptr<SdlAudioDevice> device_;
    std::vector<std::string> media_dirs_;
    std::shared_ptr<LoopVoice> voice_;
    float volume_ = 1.0f;
};

class SdlAudioSourceFactory : public AudioSourceFactory {
public:
    SdlAudioSourceFactory(std::shared_ptr<SdlAudioDevice> device, std::vector<std::string> media_dirs)
        : device_(std::move(device)), media_dirs_(std::move(media_dirs)) {}
    std::unique_ptr<AudioSource> create() override;

private:
    std::shared_ptr<SdlAudioDevice> device_;
    std::vector<std::string> media_dirs_;
};

}  // namespace platform
