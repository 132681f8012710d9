#include "platform/web/on_demand_audio.h"

#include <utility>

namespace platform {

OnDemandAudio::OnDemandAudio(Engine& engine, std::vector<std::string> media_dirs)
    : music_(device_, engine), sources_(device_, std::move(media_dirs)) {}

void OnDemandAudio::open() {
    if (tried_) return;
    tried_ = true;
    device_->open();
}

TrackId OnDemandAudio::load(const std::string& file_name) {
    open();
    return music_.load(file_name);
}

bool OnDemandAudio::can_load() {
    open();
    return music_.can_load();
}

// A source reads the device's format when it loads, after this.
std::unique_ptr<AudioSource> OnDemandAudio::create() {
    open();
    return sources_.create();
}

}  // namespace platform
