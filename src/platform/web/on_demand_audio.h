#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio_source.h"
#include "platform/music_player.h"
#include "platform/sdl/audio/sdl_audio_device.h"
#include "platform/sdl/audio/sdl_audio_source.h"
#include "platform/sdl/audio/sdl_music_player.h"

namespace platform {

class Engine;

// The page's music player and audio sources, which open the audio output
// the first time a track or a clip is asked for rather than at the start:
// the browser's AudioContext keeps the page waiting on its audio service for
// tens of milliseconds, and nothing sounds before the user's first touch
// anyway. A failed opening is not tried again.
class OnDemandAudio : public MusicPlayer, public AudioSourceFactory {
public:
    OnDemandAudio(Engine& engine, std::vector<std::string> media_dirs);

    TrackId load(const std::string& file_name) override;
    bool can_load() override;
    std::int32_t duration_ms(TrackId track) override { return music_.duration_ms(track); }
    void play(TrackId track, Completion on_end) override { music_.play(track, std::move(on_end)); }
    void pause(TrackId track) override { music_.pause(track); }
    void seek(TrackId track, std::int32_t position_ms) override { music_.seek(track, position_ms); }
    std::int32_t position_ms(TrackId track) override { return music_.position_ms(track); }
    bool is_playing(TrackId track) override { return music_.is_playing(track); }
    void set_volume(TrackId track, float left, float right = -1.0f) override { music_.set_volume(track, left, right); }
    void unload(TrackId track) override { music_.unload(track); }

    std::unique_ptr<AudioSource> create() override;

private:
    void open();

    std::shared_ptr<SdlAudioDevice> device_ = std::make_shared<SdlAudioDevice>();
    bool tried_ = false;
    SdlMusicPlayer music_;
    SdlAudioSourceFactory sources_;
};

}  // namespace platform
