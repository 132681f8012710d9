#pragma once

#include <functional>
#include <memory>

#include "platform/media_session.h"

namespace platform {

class Engine;
class LateModule;

// The media session of the late module. Until module_loaded() it keeps the
// last state and the handler, and hands them over then; without the module
// nothing reaches the controls. Main thread; close() before the engine goes,
// so the bus's requests have nowhere left to go.
class LateMediaSession : public MediaSession {
public:
    LateMediaSession(LateModule& module, Engine& engine, std::function<void()> raise);
    ~LateMediaSession() override;
    LateMediaSession(const LateMediaSession&) = delete;
    LateMediaSession& operator=(const LateMediaSession&) = delete;

    void module_loaded();
    void close();

    void publish(const State& state) override;
    void seeked(std::int64_t position_us) override;
    void set_handler(Handler handler) override;

private:
    LateModule& module_;
    Engine& engine_;
    std::function<void()> raise_;
    std::unique_ptr<MediaSession> session_;
    bool closed_ = false;
    State state_;
    Handler handler_;
};

}  // namespace platform
