/*
 * Imitates audio playback without sound: a source holds a clip's length and a position that moves
 * only in tick(). The factory and its sources meet in a shared Registry, where tests set clip
 * lengths and unreadable names and where live sources are listed. Loading reads that registry, and
 * the factory's tick() walks the list to advance each source.
 */
#include "platform/testing/fake_audio_source.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform::testing {

// Shared by the factory and its sources, so either may go first.
struct FakeAudioSource::Registry {
    // Not owned: each source adds itself when built and removes itself when destroyed, which keeps
    // creation order.
    std::vector<FakeAudioSource*> live;
    std::map<std::string, double> lengths;
    std::set<std::string> unreadable;
    double default_length = 90.0;
};

// Only a weak reference is kept, so a source outliving its factory finds no registry, and its
// load() then fails.
FakeAudioSource::FakeAudioSource(std::shared_ptr<Registry> registry) : registry_(registry) {
    registry->live.push_back(this);
}

FakeAudioSource::~FakeAudioSource() {
    if (auto r = registry_.lock()) std::erase(r->live, this);
}

bool FakeAudioSource::load(const std::string& name) {
    calls.push_back("load " + name);
    // The old clip is dropped before any check, so a failed load leaves the source stopped and
    // empty.
    playing_ = false;
    position_ = 0;
    length_ = 0;
    clip_.clear();
    auto r = registry_.lock();
    // Refuses absolute names and ".." as a whole path part: "a/../b" fails, while "a/..b" passes.
    bool escapes = name.empty() || name.front() == '/' || name == ".." || name.starts_with("../") ||
                   name.find("/../") != std::string::npos || name.ends_with("/..");
    if (!r || escapes || r->unreadable.count(name)) return false;
    auto it = r->lengths.find(name);
    length_ = it == r->lengths.end() ? r->default_length : it->second;
    clip_ = name;
    return length_ > 0;
}

void FakeAudioSource::play() {
    calls.push_back("play");
    position_ = 0;
    playing_ = loaded();
}

void FakeAudioSource::set_loop(bool loop) {
    calls.push_back(loop ? "loop 1" : "loop 0");
    loop_ = loop;
}

void FakeAudioSource::pause() {
    calls.push_back("pause");
    playing_ = false;
}

void FakeAudioSource::unpause() {
    calls.push_back("unpause");
    // Unlike play(), keeps position_, so playback goes on from where it paused.
    playing_ = loaded();
}

void FakeAudioSource::stop() {
    calls.push_back("stop");
    playing_ = false;
    position_ = 0;
}

void FakeAudioSource::set_volume(float volume) {
    std::ostringstream s;
    s << "volume " << volume;
    // Logged as passed, before clamping: 1.5 records "volume 1.5" but volume() gives 1.
    calls.push_back(s.str());
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void FakeAudioSource::set_mute(bool mute) {
    calls.push_back(mute ? "mute 1" : "mute 0");
    mute_ = mute;
}

void FakeAudioSource::tick(float dt) {
    if (!playing_ || length_ <= 0) return;
    // With length 90 and position 89.5, a tick of 1 stops a single play and rewinds it to 0; a
    // looping one wraps to 0.5.
    if (!loop_ && position_ + dt >= length_) {
        playing_ = false;
        position_ = 0;
        return;
    }
    position_ = std::fmod(position_ + dt, length_);
}

FakeAudioSourceFactory::FakeAudioSourceFactory() : registry_(std::make_shared<FakeAudioSource::Registry>()) {}

std::unique_ptr<AudioSource> FakeAudioSourceFactory::create() {
    // The constructor is private and open to this friend class, which std::make_unique could not
    // use.
    return std::unique_ptr<AudioSource>(new FakeAudioSource(registry_));
}

void FakeAudioSourceFactory::set_length(const std::string& name, double seconds) {
    registry_->lengths[name] = seconds;
}

void FakeAudioSourceFactory::set_default_length(double seconds) { registry_->default_length = seconds; }

void FakeAudioSourceFactory::set_unreadable(const std::string& name) { registry_->unreadable.insert(name); }

void FakeAudioSourceFactory::tick(float dt) {
    for (FakeAudioSource* s : registry_->live) s->tick(dt);
}

const std::vector<FakeAudioSource*>& FakeAudioSourceFactory::sources() const { return registry_->live; }

}  // namespace platform::testing
