// The module of late backends: loaded once, however it is asked for; the
// services that stand in for its backends forward to them, and without it
// they fall back instead of failing the app.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_source.h"
#include "platform/desktop/loader/late_audio.h"
#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/loader/late_credential_store.h"
#include "platform/desktop/loader/late_http_client.h"
#include "platform/desktop/loader/late_media_session.h"
#include "platform/desktop/loader/late_module.h"
#include "platform/desktop/loader/social_config.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/music_player.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Filled by `capture`, the log sink that SetUp installs, and cleared there so a test counts its
// own lines.
std::vector<std::string> logged;
void capture(const std::string& line) { logged.push_back(line); }

int failures_logged() {
    int n = 0;
    for (const std::string& line : logged) n += line.find("cannot load the module") != std::string::npos;
    return n;
}

// Leaves its transfers unfinished and keeps them, so a test can check that the caller got the very
// same object.
class RecordingHttpClient : public HttpClient {
public:
    std::shared_ptr<HttpTransfer> start(HttpRequest request) override {
        urls.push_back(request.url);
        started.push_back(std::make_shared<HttpTransfer>());
        return started.back();
    }
    std::vector<std::string> urls;
    std::vector<std::shared_ptr<HttpTransfer>> started;
};

class FakeAudioBackend : public AudioBackend {
public:
    explicit FakeAudioBackend(Engine& engine) : player(engine) {}
    MusicPlayer& music() override { return player; }
    AudioSourceFactory& sources() override { return factory; }
    bool available() const override { return true; }
    platform::testing::FakeMusicPlayer player;
    platform::testing::FakeAudioSourceFactory factory;
};

// Keeps a pointer to each backend it made, for the test to look into.
class FakeBackends : public LateBackends {
public:
    // Here and in the methods below the raw pointer is taken before ownership passes to the
    // caller. It is good for as long as the caller keeps the backend.
    std::unique_ptr<HttpClient> make_http_client(Engine&) override {
        ++made;
        auto c = std::make_unique<RecordingHttpClient>();
        http = c.get();
        return c;
    }
    std::unique_ptr<CredentialStore> make_credential_store() override {
        ++made;
        auto c = std::make_unique<platform::testing::MemoryCredentialStore>();
        credentials = c.get();
        return c;
    }
    std::unique_ptr<AudioBackend> make_audio(Engine& engine, std::vector<std::string>) override {
        ++made;
        auto a = std::make_unique<FakeAudioBackend>(engine);
        audio = a.get();
        return a;
    }
    std::unique_ptr<SocialSdk> make_social(Engine&, HttpClient&, CredentialStore&, const SocialConfig&) override {
        ++made;
        auto s = std::make_unique<platform::testing::FakeSocialSdk>();
        social = s.get();
        return s;
    }
    std::unique_ptr<MediaSession> make_media_session(Engine&, std::function<void()>) override {
        ++made;
        auto m = std::make_unique<platform::testing::FakeMediaSession>();
        media = m.get();
        return m;
    }
    // Counts backends of every kind together, so making one twice shows up even if the pointer
    // looks right.
    int made = 0;
    platform::testing::FakeMediaSession* media = nullptr;
    platform::testing::FakeSocialSdk* social = nullptr;
    RecordingHttpClient* http = nullptr;
    platform::testing::MemoryCredentialStore* credentials = nullptr;
    FakeAudioBackend* audio = nullptr;
};

class LateModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        logged.clear();
        set_log_sink(capture);
        dir_ = fs::temp_directory_path() / ("late_module_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        set_log_sink(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    HttpRequest request(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return r;
    }

    platform::testing::TestBackend backend;
    fs::path dir_;
};

TEST_F(LateModuleTest, ServicesForwardToTheModuleLoadedOnFirstUse) {
    FakeBackends fake;
    int opened = 0;
    // `fake` is declared before the module and the module before the services, so what is borrowed
    // outlives its borrower. The opener hands over a plain pointer, and `fake` stays the test's
    // own.
    LateModule module([&](std::string&) {
        ++opened;
        return &fake;
    });
    LateHttpClient http(module, backend.engine);
    LateCredentialStore credentials(module);
    {
        // In a block of its own so that its end can be checked: the destructor has to clear the
        // two entries in `services()`.
        LateAudio audio(services(), module);
        EXPECT_EQ(opened, 0) << "installing the services loads nothing";

        auto first = http.start(request("http://127.0.0.1:9/a"));
        http.start(request("http://127.0.0.1:9/b"));
        ASSERT_NE(fake.http, nullptr);
        EXPECT_EQ(fake.http->urls, (std::vector<std::string>{"http://127.0.0.1:9/a", "http://127.0.0.1:9/b"}));
        // The same transfer object, not a copy: the caller watches the one that the backend
        // finishes.
        EXPECT_EQ(first, fake.http->started.front());

        credentials.set("FB_TOKEN", "s3cret");
        ASSERT_NE(fake.credentials, nullptr);
        EXPECT_EQ(fake.credentials->get("FB_TOKEN"), "s3cret");
        credentials.remove("FB_TOKEN");
        EXPECT_EQ(credentials.get("FB_TOKEN"), std::nullopt);

        ASSERT_NE(services().music, &backend.music);
        TrackId track = services().music->load("tono.mp3");
        ASSERT_NE(fake.audio, nullptr);
        services().music->set_volume(track, 0.5f);
        EXPECT_EQ(fake.audio->player.calls, (std::vector<std::string>{"load tono.mp3 = 1", "volume 1 0.5 -1"}));
        auto source = services().audio->create();
        source->play();
        ASSERT_EQ(fake.audio->factory.sources().size(), 1u);
        EXPECT_EQ(fake.audio->factory.sources().front()->calls, (std::vector<std::string>{"play"}));
        // One backend of each kind, however many calls.
        EXPECT_EQ(fake.made, 3);
    }
    // Taken out again, as DesktopAudio does.
    EXPECT_EQ(services().music, nullptr);
    EXPECT_EQ(services().audio, nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(failures_logged(), 0);
}

TEST_F(LateModuleTest, LoadsOnceInTheBackgroundWithCallersWaitingForIt) {
    FakeBackends fake;
    std::atomic<int> opened{0};
    LateModule module([&](std::string&) {
        ++opened;
        // Holds the load open long enough for the callers below to arrive in the middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return &fake;
    });
    std::atomic<bool> then_ran{false};
    // Calls backends() from within the callback, so the load has to count as finished by the time
    // the callback runs.
    module.load_in_background([&] { then_ran = module.backends() == &fake; });
    module.load_in_background([&] { ADD_FAILURE() << "a second load started"; });

    // Callers arriving while the worker loads wait for it, on any thread.
    std::vector<std::thread> callers;
    std::atomic<int> answered{0};
    // Each thread adds 1 if it gets the fake's address, so a total of 4 means none was let through
    // early with a null pointer.
    for (int i = 0; i < 4; ++i) callers.emplace_back([&] { answered += module.backends() == &fake; });
    EXPECT_EQ(module.backends(), &fake);
    for (auto& t : callers) t.join();
    module.wait();

    EXPECT_EQ(opened, 1);
    EXPECT_EQ(answered, 4);
    // Read after wait(), since the callers may be released before the callback has run.
    EXPECT_TRUE(then_ran);
}

TEST_F(LateModuleTest, WithoutTheModuleTheServicesFallBack) {
    std::ofstream(dir_ / "not_a_library.so") << "plain text";
    // Four ways to have no module: a missing file, a file that is not a library, an empty path and
    // an opener that gives an error. Each has to lead to the same fallbacks.
    struct Case {
        const char* what;
        LateModule::Opener open;
    } cases[] = {
        {"no such file", LateModule::file((dir_ / "missing.so").string())},
        {"not a library", LateModule::file((dir_ / "not_a_library.so").string())},
        {"no folder known", LateModule::file("")},
        {"opener fails", [](std::string& error) -> LateBackends* {
             error = "refused";
             return nullptr;
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        LateModule module(std::move(c.open));
        LateHttpClient http(module, backend.engine);
        LateCredentialStore credentials(module);
        LateAudio audio(services(), module);

        // HTTP: a failure reported like any other, never inside start().
        auto transfer = http.start(request("http://127.0.0.1:9/a"));
        // start() has returned and nothing is reported yet. One engine step then delivers the
        // failure, so the caller holds the transfer before it ends.
        EXPECT_FALSE(transfer->done());
        backend.step();
        EXPECT_TRUE(transfer->done());
        EXPECT_FALSE(transfer->succeeded());
        EXPECT_FALSE(transfer->error().empty());

        // Secrets: kept in memory for the run.
        credentials.set("FB_TOKEN", "s3cret");
        EXPECT_EQ(credentials.get("FB_TOKEN"), "s3cret");
        credentials.remove("FB_TOKEN");
        EXPECT_EQ(credentials.get("FB_TOKEN"), std::nullopt);

        // Audio: silent, answering as an output that loads nothing.
        EXPECT_EQ(services().music->load("tono.mp3"), kNoTrack);
        EXPECT_FALSE(services().music->is_playing(1));
        EXPECT_EQ(services().music->duration_ms(1), 0);
        std::unique_ptr<AudioSource> source = services().audio->create();
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->load("audio/fondo_musica.ogg"));
        source->play();
        EXPECT_FALSE(source->is_playing());
        // The silent source still keeps its settings, with the volume held to 1.0 at most: 2.0
        // reads back as 1.0.
        source->set_volume(2.0f);
        EXPECT_EQ(source->volume(), 1.0f);
        source->set_mute(true);
        EXPECT_TRUE(source->mute());

        // By now HTTP, credentials and audio have all asked for the module. The failed load has to
        // be remembered, so this call gives null again without a second log line.
        EXPECT_EQ(module.backends(), nullptr);
        EXPECT_EQ(failures_logged(), 1) << "said once, however often it is asked for";
    }
}

TEST_F(LateModuleTest, TheMediaSessionWaitsForTheModuleAndHandsOverWhatItKept) {
    FakeBackends fake;
    LateModule module([&](std::string&) { return &fake; });
    LateMediaSession media(module, backend.engine, [] {});
    MediaSession::State playing{MediaSession::Status::Playing, "1/11", "Respira", 120000000, 5000000, 1.0, "", "", ""};
    int asked = 0;
    // The state and the handler arrive while there is no backend to take them, so they have to be
    // kept. `seeked` must not force the load either.
    media.publish(playing);
    media.set_handler([&](const MediaSession::Request&) { ++asked; });
    media.seeked(1);
    EXPECT_EQ(fake.made, 0) << "the first frame's publishing loads nothing";

    // The module is loaded first and the session told afterwards; it then has to make its backend
    // and pass on the kept state and handler.
    module.backends();
    media.module_loaded();
    ASSERT_NE(fake.media, nullptr);
    EXPECT_EQ(fake.media->state.title, "Respira");
    EXPECT_EQ(fake.media->state.status, MediaSession::Status::Playing);
    // The command goes through the fake to the handler set before the load, and `asked` counts it.
    EXPECT_TRUE(fake.media->send(MediaSession::Command::PlayPause));
    EXPECT_EQ(asked, 1);
    // A default state counts as stopped, and it has to reach the backend directly now that there
    // is one.
    media.publish({});
    EXPECT_EQ(fake.media->state.status, MediaSession::Status::Stopped);

    // Closed before the engine: nothing reaches the app any more.
    media.close();
    // After close() neither a new handler nor another module_loaded() may make a second session,
    // so `made` stays at 1.
    media.set_handler([&](const MediaSession::Request&) { ++asked; });
    media.module_loaded();
    EXPECT_EQ(fake.made, 1);
}

TEST_F(LateModuleTest, TheBuiltModuleLoadsAndRefusesAnotherVersion) {
    // The module has to be built into the folder of this test's executable.
    std::string path = LateModule::path_beside_executable();
    ASSERT_TRUE(fs::exists(path)) << path;
    LateModule module(LateModule::file(path));
    EXPECT_NE(module.backends(), nullptr);

    // Opening the same file again gives the library already loaded, so its entry point has to
    // return the same object that the module holds.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<LateBackendsEntry>(dlsym(handle, kLateBackendsEntry));
    ASSERT_NE(entry, nullptr);
    // A version one above the current has to give null, so an app and a module that disagree on it
    // do not get to work together.
    EXPECT_EQ(entry(kLateBackendsVersion + 1), nullptr);
    EXPECT_EQ(entry(kLateBackendsVersion), module.backends());
    EXPECT_EQ(failures_logged(), 0);
}

}  // namespace
