// The entry point of the module of late backends: the only symbol the app
// looks up in it.
#include <memory>

#include "platform/desktop/late/net/curl_http_client.h"
#include "platform/desktop/late/audio/desktop_audio.h"
#include "platform/desktop/late/media/mpris_session.h"
#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/late/social/desktop_social_sdk.h"
#include "platform/desktop/late/stores/secret_credential_store.h"

namespace {

// Makes the concrete backends behind the interfaces the app knows. It has no state of its own:
// each call builds a new object that the caller owns, and whose code lives in this module, so the
// module must stay loaded while such an object exists.
class ModuleBackends final : public platform::LateBackends {
public:
    std::unique_ptr<platform::HttpClient> make_http_client(platform::Engine& engine) override {
        return std::make_unique<platform::CurlHttpClient>(engine);
    }
    std::unique_ptr<platform::CredentialStore> make_credential_store() override {
        return std::make_unique<platform::SecretCredentialStore>();
    }
    std::unique_ptr<platform::AudioBackend> make_audio(platform::Engine& engine,
                                                       std::vector<std::string> media_dirs) override {
        // Uses the constructor that takes an engine, which leaves the services untouched; the
        // caller puts the player and sources in place.
        return std::make_unique<platform::DesktopAudio>(engine, std::move(media_dirs));
    }
    std::unique_ptr<platform::SocialSdk> make_social(platform::Engine& engine, platform::HttpClient& http,
                                                     platform::CredentialStore& credentials,
                                                     const platform::SocialConfig& config) override {
        return std::make_unique<platform::DesktopSocialSdk>(engine, http, credentials, config);
    }
    std::unique_ptr<platform::MediaSession> make_media_session(platform::Engine& engine,
                                                               std::function<void()> raise) override {
        return std::make_unique<platform::MprisSession>(engine, platform::MprisSession::Config{"", std::move(raise)});
    }
};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up as text. A version mismatch gives
// null before any virtual call could go through a differing class layout.
extern "C" __attribute__((visibility("default"))) platform::LateBackends* velunora_late_backends(int version) {
    // Built on the first call and owned by the module: callers share this one object and must not
    // delete it.
    static ModuleBackends backends;
    return version == platform::kLateBackendsVersion ? &backends : nullptr;
}
