#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Services;
class SdlAudioDevice;
class SdlMusicPlayer;
class SdlAudioSourceFactory;

// The desktop's audio services, installed into `services` for the object's
// lifetime: opens the output (after SDL has started), sets Services::music
// and Services::audio, and on destruction takes them out again and closes
// the output. Sources made by it stay safe to use after that, silently.
// `media_dirs`: folders of generated media, searched after the content
// folder for the sources' clips.
class DesktopAudio {
public:
    explicit DesktopAudio(Services& services, std::vector<std::string> media_dirs = {});
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // False when there is no output at all; the services are installed
    // anyway and load nothing.
    bool available() const;

private:
    Services& services_;
    std::shared_ptr<SdlAudioDevice> device_;
    std::unique_ptr<SdlMusicPlayer> music_;
    std::unique_ptr<SdlAudioSourceFactory> sources_;
};

}  // namespace platform
