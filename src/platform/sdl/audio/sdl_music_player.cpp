/*
 * Plays one track at a time on SDL_mixer's single music stream and remembers a position for the
 * tracks that are off it. Most methods first call sync(), which notices that the stream has run
 * out, so that they don't act on a track that has already ended. play() puts a track on the stream
 * and notes it as awaiting its end; the stop hook then posts a task to the engine, and ended()
 * runs the completion there. The generation counter ties each report to the playback it belongs
 * to, and is the one field here that the audio thread reads.
 */
#include "platform/sdl/audio/sdl_music_player.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/audio/sdl_audio_device.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/services.h"

namespace platform {

SdlMusicPlayer::SdlMusicPlayer(std::shared_ptr<SdlAudioDevice> device, Engine& engine)
    : device_(std::move(device)), engine_(engine) {
    device_->set_music_stopped([this, watch = lifetime_.watch()] {
        // Audio thread (or a halt on the main thread): read the generation
        // now, act on it later.
        std::uint64_t generation = generation_.load();
        // The task may run after the player is gone, so it carries its own copy of the watch and
        // asks it before touching any member.
        engine_.post([this, watch, generation] {
            if (watch.alive()) ended(generation);
        });
    });
}

SdlMusicPlayer::~SdlMusicPlayer() {
    // The hook goes first, as the halt below would otherwise call it and post a task for an object
    // being destroyed. The tracks are freed last, once the stream has let go of them.
    device_->set_music_stopped(nullptr);
    if (device_->is_open()) Mix_HaltMusic();
    for (auto& [id, t] : tracks_) Mix_FreeMusic(t.music);
}

bool SdlMusicPlayer::acceptable_name(const std::string& file_name) {
    // The length 3 keeps the NUL in the set; a NUL inside a name would cut the path short at
    // c_str(). Two dots are refused anywhere, so "a..b.ogg" fails too.
    return !file_name.empty() && file_name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           file_name.find("..") == std::string::npos;
}

bool SdlMusicPlayer::can_load() { return !services().settings.data_dir.empty() && device_->is_open(); }

TrackId SdlMusicPlayer::load(const std::string& file_name) {
    if (!acceptable_name(file_name)) {
        log("refusing track name " + file_name);
        return kNoTrack;
    }
    const std::string& dir = services().settings.data_dir;
    if (dir.empty() || !device_->is_open()) {
        warn("cannot load track " + file_name + ": no data folder or no audio output");
        return kNoTrack;
    }
    Mix_Music* music = Mix_LoadMUS((dir + "/" + file_name).c_str());
    if (!music) {
        warn("cannot load track " + file_name + ": " + Mix_GetError());
        return kNoTrack;
    }
    Track t;
    t.music = music;
    double seconds = Mix_MusicDuration(music);
    // SDL_mixer gives a negative duration when it can't tell, which is kept as 0. Otherwise
    // 12.3456 s becomes 12346 ms.
    t.duration_ms = seconds > 0 ? static_cast<std::int32_t>(std::lround(seconds * 1000)) : 0;
    TrackId id = next_id_++;
    tracks_.emplace(id, std::move(t));
    return id;
}

SdlMusicPlayer::Track* SdlMusicPlayer::find(TrackId track) {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : &it->second;
}

// Leaves started_ alone: the completion is still owed, and ended() needs to know whose it is.
void SdlMusicPlayer::sync() {
    // Paused music still counts as playing for SDL_mixer.
    if (current_ == kNoTrack || Mix_PlayingMusic()) return;
    Track& t = tracks_.at(current_);
    t.position_ms = t.duration_ms;
    t.playing = false;
    current_ = kNoTrack;
}

void SdlMusicPlayer::stop_current() {
    if (current_ == kNoTrack) return;
    Track& t = tracks_.at(current_);
    // Read while the stream still holds the track; after the halt there would be no position to
    // ask for.
    t.position_ms = position_ms(current_);
    t.playing = false;
    current_ = kNoTrack;
    started_ = kNoTrack;
    ++generation_;
    // Calls the stop hook right here; its report carries the new generation
    // and no track awaits it.
    Mix_HaltMusic();
}

void SdlMusicPlayer::ended(std::uint64_t generation) {
    if (generation != generation_.load() || started_ == kNoTrack) return;
    TrackId id = started_;
    started_ = kNoTrack;
    sync();
    Track* t = find(id);
    if (!t) return;
    // Moved out before the call, because the completion may play this track again, which sets a
    // new on_end, or unload it, which destroys the Track.
    Completion on_end = std::move(t->on_end);
    t->on_end = nullptr;
    if (on_end) on_end(id);
}

std::int32_t SdlMusicPlayer::duration_ms(TrackId track) {
    Track* t = find(track);
    return t ? t->duration_ms : 0;
}

void SdlMusicPlayer::play(TrackId track, Completion on_end) {
    sync();
    Track* t = find(track);
    if (!t) return;
    t->on_end = std::move(on_end);
    // Already on the stream: the new completion has replaced the old one, and a paused track just
    // resumes where it was.
    if (track == current_) {
        if (!t->playing) Mix_ResumeMusic();
        t->playing = true;
        return;
    }
    stop_current();
    // A track that played to its end starts over.
    double start = t->position_ms >= t->duration_ms ? 0.0 : t->position_ms / 1000.0;
    device_->set_music_levels(t->left, t->right);
    // Both are set before the stream starts, since a very short track may end on the audio thread
    // before the call returns, and its report must already carry this generation.
    ++generation_;
    started_ = track;
    // The fade lasts 0 ms; this call is used because it takes a start position in seconds.
    if (Mix_FadeInMusicPos(t->music, 0, 0, start) != 0) {
        warn(std::string("cannot play a track: ") + Mix_GetError());
        started_ = kNoTrack;
        return;
    }
    current_ = track;
    t->playing = true;
}

void SdlMusicPlayer::pause(TrackId track) {
    sync();
    Track* t = find(track);
    if (!t || track != current_ || !t->playing) return;
    Mix_PauseMusic();
    t->playing = false;
}

void SdlMusicPlayer::seek(TrackId track, std::int32_t position_ms) {
    sync();
    Track* t = find(track);
    if (!t) return;
    position_ms = std::clamp(position_ms, 0, t->duration_ms);
    // On success nothing is stored: while a track is on the stream, position_ms() asks the stream.
    if (track == current_ && Mix_SetMusicPosition(position_ms / 1000.0) == 0) return;
    t->position_ms = position_ms;
    // A stream that cannot seek starts the track again where it was asked.
    if (track == current_) {
        bool was_playing = t->playing;
        stop_current();
        // Set again, because stop_current() has just overwritten it with the old place. A paused
        // track stays off the stream and starts from here at the next play().
        t->position_ms = position_ms;
        if (was_playing) play(track, std::move(t->on_end));
    }
}

std::int32_t SdlMusicPlayer::position_ms(TrackId track) {
    sync();
    Track* t = find(track);
    if (!t) return 0;
    if (track != current_) return t->position_ms;
    double seconds = Mix_GetMusicPosition(t->music);
    // Negative means the stream can't tell its position, so the last stored one is given.
    if (seconds < 0) return t->position_ms;
    return std::clamp(static_cast<std::int32_t>(std::lround(seconds * 1000)), 0, t->duration_ms);
}

bool SdlMusicPlayer::is_playing(TrackId track) {
    sync();
    Track* t = find(track);
    return t && track == current_ && t->playing;
}

void SdlMusicPlayer::set_volume(TrackId track, float left, float right) {
    Track* t = find(track);
    if (!t) return;
    t->left = std::clamp(left, 0.0f, 1.0f);
    // A negative right means "same as left": (0.4, -1) sets both sides to 0.4.
    t->right = right < 0 ? t->left : std::clamp(right, 0.0f, 1.0f);
    if (track == current_) device_->set_music_levels(t->left, t->right);
}

void SdlMusicPlayer::unload(TrackId track) {
    sync();
    Track* t = find(track);
    if (!t) return;
    if (track == current_) stop_current();
    // The track may have ended with its report still on the way; forgetting it here makes ended()
    // drop that report.
    if (started_ == track) started_ = kNoTrack;
    Mix_FreeMusic(t->music);
    tracks_.erase(track);
}

}  // namespace platform
