#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/loader/late_backends.h"

namespace platform {

struct Services;
class Engine;
class SdlAudioDevice;
class SdlMusicPlayer;
class SdlAudioSourceFactory;

// The desktop's audio services: opens the output (after SDL has started)
// with a music player and audio sources on it, and closes the output on
// destruction. Sources made by it stay safe to use after that, silently.
// `media_dirs`: folders of generated media, searched after the content
// folder for the sources' clips.
class DesktopAudio : public AudioBackend {
public:
    // Installs them into `services` for the object's lifetime: sets
    // Services::music and Services::audio, and takes them out again on
    // destruction.
    explicit DesktopAudio(Services& services, std::vector<std::string> media_dirs = {});
    // Installs nothing: the owner hands them on.
    DesktopAudio(Engine& engine, std::vector<std::string> media_dirs);
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    MusicPlayer& music() override;
    AudioSourceFactory& sources() override;
    // False when there is no output at all; the services are there anyway
    // and load nothing.
    bool available() const override;

private:
    Services* services_ = nullptr;
    std::shared_ptr<SdlAudioDevice> device_;
    std::unique_ptr<SdlMusicPlayer> music_;
    std::unique_ptr<SdlAudioSourceFactory> sources_;
};

}  // namespace platform
