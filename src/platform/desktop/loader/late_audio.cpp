/*
 * Stands in for the real audio output until something needs it. The constructor puts two proxies
 * into the shared services, and both reach the output through backend(), which creates it on the
 * first call that can and remembers a failure. Player calls look the backend up one by one, so
 * they reach the output as soon as it exists; an audio source is chosen once, at create(), and
 * stays what it was made as.
 */
#include "platform/desktop/loader/late_audio.h"

#include <algorithm>

#include "platform/audio_source.h"
#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/loader/late_module.h"
#include "platform/music_player.h"
#include "platform/services.h"

namespace platform {
namespace {

// What the sources are without the module: nothing loads, nothing plays,
// the settings are kept.
class SilentAudioSource : public AudioSource {
public:
    bool load(const std::string&) override { return false; }
    bool loaded() const override { return false; }
    void play() override {}
    void set_loop(bool) override {}
    void pause() override {}
    void unpause() override {}
    void stop() override {}
    bool is_playing() const override { return false; }
    // Clamped to 0..1: 1.5 is kept as 1.0 and -0.2 as 0.0, and volume() reads back the clamped
    // value.
    void set_volume(float volume) override { volume_ = std::clamp(volume, 0.0f, 1.0f); }
    float volume() const override { return volume_; }
    void set_mute(bool mute) override { mute_ = mute; }
    bool mute() const override { return mute_; }
    double position() const override { return 0; }
    double length() const override { return 0; }

private:
    float volume_ = 1.0f;
    bool mute_ = false;
};

}  // namespace

class LateAudio::Music : public MusicPlayer {
public:
    explicit Music(LateAudio& owner) : owner_(owner) {}

    TrackId load(const std::string& file_name) override {
        MusicPlayer* m = player();
        return m ? m->load(file_name) : kNoTrack;
    }
    bool can_load() override {
        MusicPlayer* m = player();
        return m && m->can_load();
    }
    std::int32_t duration_ms(TrackId track) override {
        MusicPlayer* m = player();
        return m ? m->duration_ms(track) : 0;
    }
    void play(TrackId track, Completion on_end) override {
        if (MusicPlayer* m = player()) m->play(track, std::move(on_end));
    }
    void pause(TrackId track) override {
        if (MusicPlayer* m = player()) m->pause(track);
    }
    void seek(TrackId track, std::int32_t position_ms) override {
        if (MusicPlayer* m = player()) m->seek(track, position_ms);
    }
    std::int32_t position_ms(TrackId track) override {
        MusicPlayer* m = player();
        return m ? m->position_ms(track) : 0;
    }
    bool is_playing(TrackId track) override {
        MusicPlayer* m = player();
        return m && m->is_playing(track);
    }
    void set_volume(TrackId track, float left, float right) override {
        if (MusicPlayer* m = player()) m->set_volume(track, left, right);
    }
    void unload(TrackId track) override {
        if (MusicPlayer* m = player()) m->unload(track);
    }

private:
    // Asked anew on each call instead of cached, since backend() can give nullptr now and an
    // output later, once the engine is set.
    MusicPlayer* player() {
        AudioBackend* b = owner_.backend();
        return b ? &b->music() : nullptr;
    }
    LateAudio& owner_;
};

class LateAudio::Sources : public AudioSourceFactory {
public:
    explicit Sources(LateAudio& owner) : owner_(owner) {}
    std::unique_ptr<AudioSource> create() override {
        if (AudioBackend* b = owner_.backend()) return b->sources().create();
        // This source is not swapped for a real one later: made while services_.engine is still
        // null, it stays silent even after the output opens.
        return std::make_unique<SilentAudioSource>();
    }

private:
    LateAudio& owner_;
};

LateAudio::LateAudio(Services& services, LateModule& module, std::vector<std::string> media_dirs)
    : services_(services),
      module_(module),
      media_dirs_(std::move(media_dirs)),
      music_(std::make_unique<Music>(*this)),
      sources_(std::make_unique<Sources>(*this)) {
    // The proxies only store a reference to this object, so installing them neither loads the
    // module nor opens the output.
    services_.music = music_.get();
    services_.audio = sources_.get();
}

LateAudio::~LateAudio() {
    // Cleared only if still ours, so that a player or factory installed by someone else in the
    // meantime stays in place.
    if (services_.music == music_.get()) services_.music = nullptr;
    if (services_.audio == sources_.get()) services_.audio = nullptr;
    // The output closes here; sources made by it stay safe to use.
    backend_.reset();
}

AudioBackend* LateAudio::backend() {
    // A missing engine is not a failure: unavailable_ stays false and a later call tries again.
    if (!backend_ && !unavailable_ && services_.engine) {
        if (LateBackends* backends = module_.backends())
            backend_ = backends->make_audio(*services_.engine, media_dirs_);
        // Only a null result counts as failure, and it is final, whether the module or
        // make_audio() gave nothing. A backend whose available() is false is kept and answers
        // silently.
        unavailable_ = !backend_;
    }
    return backend_.get();
}

}  // namespace platform
