#include "platform/sdl/audio/sdl_audio_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace platform {

namespace {

constexpr int kFrequency = 44100;
// About 23 ms at 44.1 kHz: short enough for pause and volume to feel immediate.
constexpr int kChunkFrames = 1024;

// SDL_mixer has a single output and a music-finished hook without user data.
std::atomic<SdlAudioDevice*> g_open_device{nullptr};

bool open_mixer() { return Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) == 0; }

// Whether a sound server or a sound card is there to try. Without either,
// SDL's drivers fail one after another and the ALSA library prints its
// errors to standard error on the way; the dummy driver is the answer then.
bool sound_output_likely() {
#ifdef __EMSCRIPTEN__
    // A browser always has an output (Web Audio), only silent until a gesture.
    return true;
#endif
    namespace fs = std::filesystem;
    std::error_code ec;
    // A driver asked for by name (the environment or a hint) is tried as asked.
    if (SDL_GetHint(SDL_HINT_AUDIODRIVER) || std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        for (const char* socket : {"/pulse/native", "/pipewire-0"})
            if (fs::exists(std::string(run) + socket, ec)) return true;
    }
    for (const auto& e : fs::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

Sint16 scaled(Sint16 sample, float gain) { return static_cast<Sint16>(std::lround(sample * gain)); }

}  // namespace

SdlAudioDevice::~SdlAudioDevice() { close(); }

bool SdlAudioDevice::open() {
    if (open_) return true;
    if (g_open_device.load()) {
        log("the audio output is already open");
        return false;
    }
    if (!sound_output_likely()) {
        log("no sound card and no sound server: playing silently on the dummy driver");
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    bool subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    std::string why = subsystem ? std::string() : SDL_GetError();
    int decoders = subsystem ? Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG) : 0;
    bool opened = subsystem && open_mixer();
    if (!opened) {
        if (why.empty()) why = Mix_GetError();
        // SDL never picks the dummy driver by itself; it plays silently, in
        // real time, so the app behaves the same on a machine without sound.
        if (subsystem) {
            opened = SDL_AudioInit("dummy") == 0 && open_mixer();
        } else {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            decoders = subsystem ? Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG) : 0;
            opened = subsystem && open_mixer();
        }
        if (!opened) {
            warn("audio is unavailable: " + why + "; the dummy driver failed too: " + SDL_GetError());
            if (decoders) Mix_Quit();
            if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        log("no usable audio output (" + why + "); playing silently on the dummy driver");
    }
    if (!(decoders & MIX_INIT_MP3)) warn("no MP3 decoder: meditation tracks will not load");
    if (!(decoders & MIX_INIT_OGG)) log("no Ogg Vorbis decoder");

    Mix_QuerySpec(&frequency_, &format_, &channels_);
    frame_bytes_ = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
    g_open_device = this;
    open_ = true;
    Mix_RegisterEffect(MIX_CHANNEL_POST, &SdlAudioDevice::apply_music_levels, nullptr, this);
    Mix_SetPostMix(&SdlAudioDevice::mix_voices, this);
    Mix_HookMusicFinished(&SdlAudioDevice::music_stopped);
    return true;
}

void SdlAudioDevice::close() {
    if (!open_) return;
    // Each of these waits for a mixing pass in progress, so nothing of this
    // object runs on the audio thread afterwards.
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_UnregisterEffect(MIX_CHANNEL_POST, &SdlAudioDevice::apply_music_levels);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open_device = nullptr;
    open_ = false;
}

void SdlAudioDevice::add_voice(std::shared_ptr<LoopVoice> voice) {
    std::lock_guard lock(voices_mutex_);
    voices_.push_back(std::move(voice));
}

void SdlAudioDevice::remove_voice(const LoopVoice* voice) {
    std::lock_guard lock(voices_mutex_);
    std::erase_if(voices_, [voice](const auto& v) { return v.get() == voice; });
}

void SdlAudioDevice::set_music_levels(float left, float right) {
    left_ = std::clamp(left, 0.0f, 1.0f);
    right_ = std::clamp(right, 0.0f, 1.0f);
}

void SdlAudioDevice::set_music_stopped(std::function<void()> hook) {
    std::lock_guard lock(hook_mutex_);
    hook_ = std::move(hook);
}

void SdlAudioDevice::music_stopped() {
    SdlAudioDevice* device = g_open_device.load();
    if (!device) return;
    std::lock_guard lock(device->hook_mutex_);
    if (device->hook_) device->hook_();
}

// Runs on the mixed stream before the voices are added: at that point it
// holds the music alone.
void SdlAudioDevice::apply_music_levels(int, void* stream, int length, void* self) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    float left = device->left_.load(std::memory_order_relaxed);
    float right = device->right_.load(std::memory_order_relaxed);
    // Mix_OpenAudio keeps the sample format it was asked for.
    if ((left == 1.0f && right == 1.0f) || device->format_ != AUDIO_S16SYS) return;
    auto* s = static_cast<Sint16*>(stream);
    int samples = length / 2, channels = device->channels_;
    float both = (left + right) / 2;
    for (int i = 0; i + channels <= samples; i += channels) {
        if (channels == 1) {
            s[i] = scaled(s[i], both);
            continue;
        }
        s[i] = scaled(s[i], left);
        s[i + 1] = scaled(s[i + 1], right);
        for (int c = 2; c < channels; ++c) s[i + c] = scaled(s[i + c], both);
    }
}

void SdlAudioDevice::mix_voices(void* self, std::uint8_t* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const std::size_t frame_bytes = device->frame_bytes_;
    std::lock_guard lock(device->voices_mutex_);
    for (auto& voice : device->voices_) {
        std::lock_guard voice_lock(voice->mutex);
        if (!voice->playing || voice->frames == 0) continue;
        std::size_t wanted = length / frame_bytes;
        std::uint8_t* out = stream;
        while (wanted > 0) {
            std::size_t n = std::min(wanted, voice->frames - voice->frame);
            // A muted voice still moves on, silently.
            if (!voice->mute && voice->level > 0)
                SDL_MixAudioFormat(out, voice->pcm.data() + voice->frame * frame_bytes, device->format_,
                                   static_cast<Uint32>(n * frame_bytes), voice->level);
            voice->frame += n;
            out += n * frame_bytes;
            wanted -= n;
            if (voice->frame == voice->frames) {
                voice->frame = 0;
                if (!voice->loop) {
                    voice->playing = false;
                    break;
                }
            }
        }
    }
}

}  // namespace platform
