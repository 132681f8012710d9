#pragma once

// The app's desktop services over a throwaway data folder, installed the way
// the app's main() installs them, for benchmarks that run real screens.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop/app/desktop_clock.h"
#include "platform/desktop/app/desktop_system.h"
#include "platform/desktop/app/offline_http_client.h"
#include "platform/desktop/late/social/desktop_social_sdk.h"
#include "platform/file_resources.h"
#include "platform/desktop/late/stores/secret_credential_store.h"
#include "platform/desktop/stores/sqlite_preference_store.h"
#include "platform/engine/engine.h"
#include "platform/services.h"

class AppServices {
public:
    AppServices()
        : dir_(make_dir()),
          preferences_(dir_ + "/preferences.db"),
          system_(dir_, true),
          resources_(VELUNORA_CONTENT_DIR),
          offline_(engine),
          social_(engine, offline_, credentials_, platform::SocialConfig{}) {
        platform::Services& s = platform::services();
        s.engine = &engine;
        s.preferences = &preferences_;
        s.sessions = &preferences_;
        s.credentials = &credentials_;
        s.clock = &clock_;
        s.system = &system_;
        s.resources = &resources_;
        s.http = &offline_;
        s.social = &social_;
        s.settings.data_dir = dir_;
        // No first-run screen and no network: only the screens themselves.
        preferences_.set_int("RegistroTutorial", 1);
    }
    ~AppServices() {
        engine.clear();
        platform::services() = {};
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    platform::Resources& resources() { return resources_; }
    // The throwaway data folder, with preferences.db in it.
    const std::string& dir() const { return dir_; }

    platform::Engine engine;

private:
    static std::string make_dir() {
        std::string templ = (std::filesystem::temp_directory_path() / "velunora-bench-XXXXXX").string();
        const char* made = mkdtemp(templ.data());
        return made ? std::string(made) : std::string();
    }

    std::string dir_;
    platform::SqlitePreferenceStore preferences_;
    platform::SecretCredentialStore credentials_;
    platform::DesktopClock clock_;
    platform::DesktopSystem system_;
    platform::FileResources resources_;
    // The first-run screen asks the social network whether the user is in.
    platform::OfflineHttpClient offline_;
    platform::DesktopSocialSdk social_;
};
