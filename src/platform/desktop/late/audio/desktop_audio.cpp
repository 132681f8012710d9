/*
 * Builds a music player and a source factory on one shared output device, optionally lends them to
 * Services, and closes the output after the music player is gone.
 */
#include "platform/desktop/late/audio/desktop_audio.h"

#include "platform/sdl/audio/sdl_audio_device.h"
#include "platform/sdl/audio/sdl_audio_source.h"
#include "platform/sdl/audio/sdl_music_player.h"
#include "platform/services.h"

namespace platform {

DesktopAudio::DesktopAudio(Services& services, std::vector<std::string> media_dirs)
    : DesktopAudio(*services.engine, std::move(media_dirs)) {
    services_ = &services;
    // The delegated constructor has built both by now, so Services gets raw pointers to live
    // objects this class still owns.
    services_->music = music_.get();
    services_->audio = sources_.get();
}

DesktopAudio::DesktopAudio(Engine& engine, std::vector<std::string> media_dirs)
    : device_(std::make_shared<SdlAudioDevice>()) {
    device_->open();
    music_ = std::make_unique<SdlMusicPlayer>(device_, engine);
    sources_ = std::make_unique<SdlAudioSourceFactory>(device_, std::move(media_dirs));
}

DesktopAudio::~DesktopAudio() {
    if (services_) {
        // Clears a pointer only while it is still this object's, so a later backend's stays.
        if (services_->music == music_.get()) services_->music = nullptr;
        if (services_->audio == sources_.get()) services_->audio = nullptr;
    }
    // Tracks go before the output; sources may outlive both.
    music_.reset();
    device_->close();
}

MusicPlayer& DesktopAudio::music() { return *music_; }

AudioSourceFactory& DesktopAudio::sources() { return *sources_; }

bool DesktopAudio::available() const { return device_->is_open(); }

}  // namespace platform
