/*
 * Simulates the music player on a clock that tests move with tick or finish, recording commands as
 * text in calls. At most one track is current; it stays so while paused and stops being so when it
 * ends, is unloaded or another track is played. Reaching the end posts the completion to the
 * engine, and a generation counter lets that posted function notice that playback has moved on in
 * the meantime.
 */
#include "platform/testing/fake_music_player.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/engine/engine.h"

namespace platform::testing {

namespace {

// Joins the parts with spaces, so a load may read "load a.mp3 = 3"; it needs at least one part, as
// the last space is popped.
template <class... T>
std::string line(const T&... parts) {
    std::ostringstream s;
    ((s << parts << ' '), ...);
    std::string out = s.str();
    out.pop_back();
    return out;
}

bool acceptable_name(const std::string& name) {
    // The explicit length 3 keeps the NUL in the set of refused characters; a plain literal would
    // end before it.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

FakeMusicPlayer::FakeMusicPlayer(Engine& engine) : engine_(engine) {}

TrackId FakeMusicPlayer::load(const std::string& file_name) {
    TrackId id = kNoTrack;
    if (acceptable_name(file_name) && !unreadable_.count(file_name)) {
        id = next_id_++;
        Track& t = tracks_[id];
        t.file = file_name;
        auto d = durations_.find(file_name);
        t.duration_ms = d == durations_.end() ? default_duration_ms : d->second;
    }
    // Failed loads are recorded too, with -1 as the id.
    calls.push_back(line("load", file_name, "=", id));
    return id;
}

FakeMusicPlayer::Track* FakeMusicPlayer::find(TrackId id) {
    auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

const FakeMusicPlayer::Track* FakeMusicPlayer::track(TrackId id) const {
    auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

std::int32_t FakeMusicPlayer::duration_ms(TrackId track) {
    Track* t = find(track);
    return t ? t->duration_ms : 0;
}

void FakeMusicPlayer::play(TrackId track, Completion on_end) {
    calls.push_back(line("play", track));
    Track* t = find(track);
    if (!t) return;
    t->on_end = std::move(on_end);
    // Resuming or replaying the current track swaps the completion but keeps the position and the
    // generation.
    if (track == current_) {
        t->playing = true;
        return;
    }
    if (Track* c = find(current_)) c->playing = false;
    // A track left at its end starts over: 3000 of 3000 ms becomes 0, while 1200 stays 1200.
    if (t->position_ms >= t->duration_ms) t->position_ms = 0;
    t->playing = true;
    current_ = track;
    // Outdates a completion still waiting in the engine. Without this, replaying a track that just
    // ended would let the old post fire the new on_end at once.
    ++generation_;
}

void FakeMusicPlayer::pause(TrackId track) {
    calls.push_back(line("pause", track));
    if (Track* t = find(track); t && track == current_) t->playing = false;
}

void FakeMusicPlayer::seek(TrackId track, std::int32_t position_ms) {
    calls.push_back(line("seek", track, position_ms));
    if (Track* t = find(track)) t->position_ms = std::clamp(position_ms, 0, t->duration_ms);
}

std::int32_t FakeMusicPlayer::position_ms(TrackId track) {
    Track* t = find(track);
    return t ? static_cast<std::int32_t>(std::lround(t->position_ms)) : 0;
}

bool FakeMusicPlayer::is_playing(TrackId track) {
    Track* t = find(track);
    return t && track == current_ && t->playing;
}

void FakeMusicPlayer::set_volume(TrackId track, float left, float right) {
    calls.push_back(line("volume", track, left, right));
    if (Track* t = find(track)) {
        t->left = std::clamp(left, 0.0f, 1.0f);
        // Any negative right level copies the left one after clamping.
        t->right = right < 0 ? t->left : std::clamp(right, 0.0f, 1.0f);
    }
}

void FakeMusicPlayer::unload(TrackId track) {
    calls.push_back(line("unload", track));
    if (!tracks_.erase(track)) return;
    if (track == current_) {
        current_ = kNoTrack;
        ++generation_;
    }
}

void FakeMusicPlayer::tick(float dt) {
    Track* t = find(current_);
    if (!t || !t->playing) return;
    t->position_ms += dt * 1000.0;
    // Frame times are floats: a hair short of the end is the end.
    if (t->position_ms + 1e-3 >= t->duration_ms) reach_end();
}

void FakeMusicPlayer::finish() {
    Track* t = find(current_);
    if (t && t->playing) reach_end();
}

void FakeMusicPlayer::reach_end() {
    Track& t = tracks_.at(current_);
    t.position_ms = t.duration_ms;
    t.playing = false;
    // The id is saved because current_ is cleared before the post; a later play of this track then
    // takes the full restart path.
    TrackId id = current_;
    current_ = kNoTrack;
    engine_.post([this, id, generation = generation_] {
        Track* ended = find(id);
        if (!ended || generation != generation_ || !ended->on_end) return;
        // Moved out first, since on_end may unload this track or play it again, which would
        // destroy or replace the stored function while it runs.
        Completion on_end = std::move(ended->on_end);
        ended->on_end = nullptr;
        on_end(id);
    });
}

}  // namespace platform::testing
