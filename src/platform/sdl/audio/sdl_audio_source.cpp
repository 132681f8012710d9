/*
 * Plays one clip that is held decoded in memory. load() finds the file, decodes it and hands the
 * samples to a voice, which the constructor registers with the device and the destructor takes out
 * again. The control methods change that voice's fields under its mutex, and position() and
 * length() turn its frame counts into seconds. Until a load has succeeded the voice has no frames,
 * and play() leaves it not playing.
 */
#include "platform/sdl/audio/sdl_audio_source.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/file_resources.h"
#include "platform/sdl/audio/sdl_audio_device.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"

namespace platform {

SdlAudioSource::SdlAudioSource(std::shared_ptr<SdlAudioDevice> device, std::vector<std::string> media_dirs)
    : device_(std::move(device)), media_dirs_(std::move(media_dirs)), voice_(std::make_shared<LoopVoice>()) {
    // Full level, to match volume_, which starts at 1.0.
    voice_->level = SDL_MIX_MAXVOLUME;
    device_->add_voice(voice_);
}

SdlAudioSource::~SdlAudioSource() { device_->remove_voice(voice_.get()); }

// A name that safe_relative() rejects is not looked up in any folder. An error while testing one
// media folder counts as no file there and the search goes on with the next. An empty result means
// not found.
std::string SdlAudioSource::resolve(const std::string& name) const {
    if (!FileResources::safe_relative(name)) return {};
    if (Resources* r = services().resources) {
        std::string p = r->file_path(name);
        if (!p.empty()) return p;
    }
    std::error_code ec;
    for (const std::string& dir : media_dirs_) {
        std::string p = dir + "/" + name;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

bool SdlAudioSource::load(const std::string& name) {
    {
        // Emptied first, so a load that fails further down leaves no old clip to play. The lock
        // ends with this block: the file is decoded without holding up whoever else needs the
        // voice.
        std::lock_guard lock(voice_->mutex);
        voice_->pcm.clear();
        voice_->frames = voice_->frame = 0;
        voice_->playing = false;
    }
    std::string path = resolve(name);
    if (path.empty()) {
        log("no audio clip " + name);
        return false;
    }
    if (!device_->is_open()) return false;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        warn("cannot read audio clip " + name + ": " + Mix_GetError());
        return false;
    }
    std::size_t frame_bytes = device_->frame_bytes();
    // An incomplete last frame is cut off: with 4-byte frames, 1002 bytes keep 1000.
    std::vector<std::uint8_t> pcm(chunk->abuf, chunk->abuf + chunk->alen - chunk->alen % frame_bytes);
    Mix_FreeChunk(chunk);
    std::lock_guard lock(voice_->mutex);
    voice_->frames = pcm.size() / frame_bytes;
    voice_->pcm = std::move(pcm);
    return voice_->frames > 0;
}

bool SdlAudioSource::loaded() const {
    std::lock_guard lock(voice_->mutex);
    return voice_->frames > 0;
}

void SdlAudioSource::play() {
    std::lock_guard lock(voice_->mutex);
    voice_->frame = 0;
    voice_->playing = voice_->frames > 0;
}

void SdlAudioSource::set_loop(bool loop) {
    std::lock_guard lock(voice_->mutex);
    voice_->loop = loop;
}

void SdlAudioSource::pause() {
    std::lock_guard lock(voice_->mutex);
    voice_->playing = false;
}

// Goes on from the frame where pause() left the voice; after stop() that is frame 0.
void SdlAudioSource::unpause() {
    std::lock_guard lock(voice_->mutex);
    voice_->playing = voice_->frames > 0;
}

void SdlAudioSource::stop() {
    std::lock_guard lock(voice_->mutex);
    voice_->playing = false;
    voice_->frame = 0;
}

bool SdlAudioSource::is_playing() const {
    std::lock_guard lock(voice_->mutex);
    return voice_->playing;
}

void SdlAudioSource::set_volume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    std::lock_guard lock(voice_->mutex);
    // A volume of 0.5 becomes 64 of SDL_MIX_MAXVOLUME's 128.
    voice_->level = static_cast<int>(std::lround(volume_ * SDL_MIX_MAXVOLUME));
}

void SdlAudioSource::set_mute(bool mute) {
    std::lock_guard lock(voice_->mutex);
    voice_->mute = mute;
}

bool SdlAudioSource::mute() const {
    std::lock_guard lock(voice_->mutex);
    return voice_->mute;
}

double SdlAudioSource::position() const {
    int rate = device_->frequency();
    std::lock_guard lock(voice_->mutex);
    // 22050 frames at 44100 Hz give 0.5 s; a rate of 0 gives 0 instead of dividing by it.
    return rate > 0 ? static_cast<double>(voice_->frame) / rate : 0.0;
}

double SdlAudioSource::length() const {
    int rate = device_->frequency();
    std::lock_guard lock(voice_->mutex);
    return rate > 0 ? static_cast<double>(voice_->frames) / rate : 0.0;
}

std::unique_ptr<AudioSource> SdlAudioSourceFactory::create() {
    return std::make_unique<SdlAudioSource>(device_, media_dirs_);
}

}  // namespace platform
