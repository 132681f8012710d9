#include "platform/testing/test_backend.h"

namespace platform::testing {

void FakeSystem::open_url(const std::string& url, OpenResult on_result) {
    opened_urls.push_back(url);
    if (on_result) engine().post([on_result, ok = !open_fails] { on_result(ok); });
}

TestBackend::TestBackend(float dt) : resources(VELUNORA_CONTENT_DIR), frame_time(dt) {
    previous_ = services();
    Services s;
    s.engine = &engine;
    s.preferences = &preferences;
    s.sessions = &sessions;
    s.credentials = &credentials;
    s.clock = &clock;
    s.system = &system;
    s.resources = &resources;
    s.music = &music;
    s.audio = &audio;
    s.screen_sleep = &screen_sleep;
    s.notifications = &notifications;
    s.time_picker = &time_picker;
    s.social = &social;
    s.apple_sign_in = &apple_sign_in;
    s.media_session = &media_session;
    s.settings.api_host = "http://127.0.0.1:8080";
    s.settings.data_dir = "";
    services() = s;
    engine.set_delta_time(dt);
}

TestBackend::~TestBackend() {
    // Components may reach the services while they are destroyed.
    engine.clear();
    services() = previous_;
}

void TestBackend::step(int n) {
    for (int i = 0; i < n; ++i) {
        // Audio moves on by the time the frame is about to show, so the
        // frame's updates see it, and an end's completion runs at its start.
        float dt = engine.frame_count() == 0 ? 0.0f : frame_time;
        music.tick(dt);
        audio.tick(dt);
        engine.frame(frame_time);
    }
}

void TestBackend::set_frame_time(float dt) {
    frame_time = dt;
    engine.set_delta_time(dt);
}

bool TestBackend::tap(const std::string& path) {
    Node* n = engine.find(path);
    if (!n) return false;
    Vec2 size = n->size();
    Vec2 centre{(0.5f - n->rect.pivot.x) * size.x, (0.5f - n->rect.pivot.y) * size.y};
    Vec2 px = engine.canvas_to_pixel(n->local_to_canvas().apply(centre));
    engine.pointer_down(px);
    engine.pointer_up(px);
    step();
    return true;
}

}  // namespace platform::testing
