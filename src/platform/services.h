#pragma once

#include <string>

namespace platform {

class Engine;
class PreferenceStore;
class SessionLog;
class CredentialStore;
class Clock;
class System;
class Resources;
class HttpClient;
class MusicPlayer;
class AudioSourceFactory;
class ScreenSleep;
class Notifications;
class TimePicker;
class SocialSdk;
class AppleSignInService;
class MediaSession;
class AppInstall;

// Settings fixed at start-up: from the build, overridden on the command line.
struct Settings {
    std::string api_host;  // scheme and host of the app's server, no trailing slash
    std::string data_dir;  // the app's persistent data folder
};

// The platform services the app reaches. main() installs the desktop ones, a
// test fixture the testing ones; the app's static stores read them on every
// call, never caching a pointer.
struct Services {
    Engine* engine = nullptr;
    PreferenceStore* preferences = nullptr;
    // The practice sessions, kept beside the preferences.
    SessionLog* sessions = nullptr;
    CredentialStore* credentials = nullptr;
    Clock* clock = nullptr;
    System* system = nullptr;
    Resources* resources = nullptr;
    HttpClient* http = nullptr;
    MusicPlayer* music = nullptr;
    AudioSourceFactory* audio = nullptr;
    ScreenSleep* screen_sleep = nullptr;
    Notifications* notifications = nullptr;
    TimePicker* time_picker = nullptr;
    SocialSdk* social = nullptr;
    AppleSignInService* apple_sign_in = nullptr;
    MediaSession* media_session = nullptr;
    AppInstall* app_install = nullptr;  // the browser build's only
    Settings settings;
};

Services& services();

inline Engine& engine() { return *services().engine; }
inline PreferenceStore& preferences() { return *services().preferences; }

}  // namespace platform
