#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioSourceFactory;
class CredentialStore;
class Engine;
class HttpClient;
class MediaSession;
class MusicPlayer;
class SocialSdk;
struct SocialConfig;

// An open audio output with its music player and its sources.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual MusicPlayer& music() = 0;
    virtual AudioSourceFactory& sources() = 0;
    // False when no output could be opened; both still answer, silently.
    virtual bool available() const = 0;
};

// The backends whose libraries (TLS, the keyring, audio codecs) cost more to
// load than the rest of the app: they live in a module that the app loads
// after its first frame. The app reaches them only through these virtual
// calls, so its binary links none of their code.
class LateBackends {
public:
    virtual ~LateBackends() = default;
    // Destroy the client before the engine.
    virtual std::unique_ptr<HttpClient> make_http_client(Engine& engine) = 0;
    virtual std::unique_ptr<CredentialStore> make_credential_store() = 0;
    // After SDL has started; destroy it before SDL shuts down. `media_dirs`
    // as for DesktopAudio.
    virtual std::unique_ptr<AudioBackend> make_audio(Engine& engine, std::vector<std::string> media_dirs) = 0;
    // The social network over HTTP; destroy it before the three it uses.
    virtual std::unique_ptr<SocialSdk> make_social(Engine& engine, HttpClient& http, CredentialStore& credentials,
                                                   const SocialConfig& config) = 0;
    // The system's media controls on the session bus; `raise` (main thread)
    // brings the window forward. Destroy it before the engine.
    virtual std::unique_ptr<MediaSession> make_media_session(Engine& engine, std::function<void()> raise) = 0;
};

// Moves on whenever the interfaces above change, so that a stale module is
// refused instead of called through the wrong layout.
inline constexpr int kLateBackendsVersion = 4;

// The module's one entry point: extern "C" LateBackends* NAME(int version),
// which gives nullptr for a version it was not built for.
inline constexpr const char* kLateBackendsEntry = "velunora_late_backends";
using LateBackendsEntry = LateBackends* (*)(int version);

}  // namespace platform
