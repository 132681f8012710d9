#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/watch.h"

namespace platform {

struct Services;
class AudioBackend;
class LateModule;

// The music player and the audio sources of the late module, installed into
// `services` for the object's lifetime (as DesktopAudio installs its own)
// before the module is loaded. The output opens on first use, loading the
// module if needed, or earlier through prepare(). Without the module the
// player loads no track and the sources load no clip. Main thread; create
// it after SDL has started and destroy it before SDL shuts down.
class LateAudio {
public:
    LateAudio(Services& services, LateModule& module, std::vector<std::string> media_dirs = {});
    ~LateAudio();
    LateAudio(const LateAudio&) = delete;
    LateAudio& operator=(const LateAudio&) = delete;

    // Opens the output now, so the first sound does not wait for it.
    void prepare() { backend(); }
    Watch watch() const { return lifetime_.watch(); }

private:
    class Music;
    class Sources;

    AudioBackend* backend();

    Services& services_;
    LateModule& module_;
    std::vector<std::string> media_dirs_;
    std::unique_ptr<AudioBackend> backend_;
    bool unavailable_ = false;
    std::unique_ptr<Music> music_;
    std::unique_ptr<Sources> sources_;
    Lifetime lifetime_;
};

}  // namespace platform
