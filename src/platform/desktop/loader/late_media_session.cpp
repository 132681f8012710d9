/*
 * Holds the media state and handler until module_loaded() makes the real session, then passes
 * calls straight to it. close() is final: a later module_loaded() makes nothing.
 */
#include "platform/desktop/loader/late_media_session.h"

#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/loader/late_module.h"

namespace platform {

LateMediaSession::LateMediaSession(LateModule& module, Engine& engine, std::function<void()> raise)
    : module_(module), engine_(engine), raise_(std::move(raise)) {}

LateMediaSession::~LateMediaSession() { close(); }

void LateMediaSession::module_loaded() {
    if (session_ || closed_) return;
    // The module is in by now: this does not wait.
    if (LateBackends* b = module_.backends()) session_ = b->make_media_session(engine_, raise_);
    if (!session_) return;
    session_->publish(state_);
    session_->set_handler(handler_);
}

void LateMediaSession::close() {
    closed_ = true;
    session_.reset();
    handler_ = {};
}

void LateMediaSession::publish(const State& state) {
    if (session_) return session_->publish(state);
    state_ = state;
}

// A jump reported before the session exists is dropped; only the state and the handler are
// replayed.
void LateMediaSession::seeked(std::int64_t position_us) {
    if (session_) session_->seeked(position_us);
}

void LateMediaSession::set_handler(Handler handler) {
    if (session_) return session_->set_handler(std::move(handler));
    // Refused after close(), so nothing the handler captured is kept alive here.
    if (!closed_) handler_ = std::move(handler);
}

}  // namespace platform
