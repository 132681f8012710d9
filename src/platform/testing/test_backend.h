#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/engine/engine.h"
#include "platform/file_resources.h"
#include "platform/services.h"
#include "platform/sqlite/session_table.h"
#include "platform/system.h"
#include "platform/testing/fake_audio_source.h"
#include "platform/testing/fake_media_session.h"
#include "platform/testing/fake_music_player.h"
#include "platform/testing/fake_notifications.h"
#include "platform/testing/fake_screen_sleep.h"
#include "platform/testing/fake_time_picker.h"
#include "platform/testing/fake_apple_sign_in.h"
#include "platform/testing/fake_social_sdk.h"
#include "platform/testing/memory_credential_store.h"
#include "platform/testing/memory_preference_store.h"

namespace platform::testing {

class FakeClock : public Clock {
public:
    DateTime now() override { return current; }
    // Moved only by the test, never by frames.
    double steady_seconds() override { return steady; }
    DateTime current{2026, 3, 14, 10, 0, 0};
    double steady = 1000;
};

class FakeSystem : public System {
public:
    bool internet_reachable() override { return reachable; }
    std::string app_version() override { return version; }
    std::string device_id() override { return id; }
    // Records the address; the result comes in the next frame, false when
    // `open_fails`.
    void open_url(const std::string& url, OpenResult on_result) override;

    bool reachable = true;
    std::string version = "1.0.0";
    std::string id = "test-device-0001";
    std::vector<std::string> opened_urls;
    bool open_fails = false;
};

// The deterministic backend: a fresh engine, in-memory stores, a settable
// clock and a fixed frame time, installed as the platform services for the
// fixture's lifetime. Screen size defaults to 1080 x 1920. The fake music
// player and audio sources advance by each frame's time.
class TestBackend {
public:
    explicit TestBackend(float frame_time = 0.1f);
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    // Runs n frames of `frame_time` each (the engine's very first frame has
    // a frame time of 0).
    void step(int n = 1);
    // Sets the frame time seen by code running outside of a frame as well.
    void set_frame_time(float dt);
    // Presses and releases the pointer at the centre of the node at `path`
    // (from the screen root) and runs one frame; false when there is no such
    // node. The press goes through the engine's routing, so whatever covers
    // the node gets it instead.
    bool tap(const std::string& path);

    Engine engine;
    MemoryPreferenceStore preferences;
    // SQLite in memory: the same tables and sums as the real stores.
    SessionTable sessions{nullptr};
    MemoryCredentialStore credentials;
    FakeClock clock;
    FakeSystem system;
    // The project's content folder, read as the desktop reads it.
    FileResources resources;
    FakeMusicPlayer music{engine};
    FakeAudioSourceFactory audio;
    FakeScreenSleep screen_sleep;
    FakeNotifications notifications{clock};
    FakeTimePicker time_picker;
    FakeSocialSdk social;
    FakeAppleSignIn apple_sign_in;
    FakeMediaSession media_session;
    float frame_time;

private:
    Services previous_;
};

}  // namespace platform::testing
