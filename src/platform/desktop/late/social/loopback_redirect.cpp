/*
 * Turns one browser redirect, or its absence, into a single result on the engine's queue. open()
 * binds a port, then starts a listener thread and a watchdog thread. Whichever of them first sets
 * answered_ under mutex_ reports through finish(), which posts the callback. close() wakes the
 * watchdog and stops the server before joining both threads; the destructor runs it too.
 */
#include "platform/desktop/late/social/loopback_redirect.h"

#include <httplib.h>

#include "platform/engine/engine.h"

namespace platform {
namespace {

const char* kPath = "/callback";

std::string page(const std::string& title, const std::string& text) {
    return "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>Velunora</title>"
           "<style>body{font-family:sans-serif;background:#151233;color:#fff;text-align:center;padding:3em}"
           "h1{color:#f3c969}</style></head><body><h1>" +
           title + "</h1><p>" + text + "</p></body></html>";
}

}  // namespace

LoopbackRedirect::LoopbackRedirect(Engine& engine, std::string state, std::chrono::milliseconds timeout, Done done)
    : engine_(engine), state_(std::move(state)), timeout_(timeout), done_(std::move(done)) {}

LoopbackRedirect::~LoopbackRedirect() { close(); }

bool LoopbackRedirect::open(std::string& error) {
    server_ = std::make_unique<httplib::Server>();
    // One request per connection, so a kept-alive browser connection does not hold up the join in
    // close().
    server_->set_keep_alive_max_count(1);
    server_->Get(kPath, [this](const httplib::Request& req, httplib::Response& res) {
        Params params(req.params.begin(), req.params.end());
        auto st = params.find("state");
        // Anyone on this machine can reach the port: a request without this
        // page's state is not its answer, and the page goes on waiting.
        if (st == params.end() || st->second != state_) {
            res.status = 400;
            res.set_content(page("No se pudo completar", "La respuesta no corresponde a esta solicitud."),
                            "text/html; charset=utf-8");
            return;
        }
        std::unique_lock lock(mutex_);
        if (answered_) {
            // The watchdog sets answered_ too, so a callback that comes after the time-out also
            // ends here and is counted.
            ++extra_;
            res.status = 409;
            res.set_content(page("Esta página ya no es válida", "Vuelve a la app e inténtalo de nuevo."),
                            "text/html; charset=utf-8");
            return;
        }
        // Tested and set under the same lock, so two requests, or a request and the time-out,
        // cannot both report.
        answered_ = true;
        lock.unlock();
        cv_.notify_all();
        params.erase(st);
        res.set_content(page("¡Listo!", "Ya puedes volver a Velunora."), "text/html; charset=utf-8");
        finish("", params);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        error = "cannot listen on a loopback port";
        return false;
    }
    // listen_after_bind() blocks until stop(), hence its own thread.
    listener_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost, and close() would wait forever.
    while (!server_->is_running()) std::this_thread::yield();
    watchdog_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // True means answered or closed, with nothing left to report; false means the time ran out
        // with neither.
        if (cv_.wait_for(lock, timeout_, [this] { return answered_ || closed_; })) return;
        answered_ = true;
        lock.unlock();
        finish("no answer from the browser in time", {});
    });
    return true;
}

void LoopbackRedirect::finish(const std::string& error, const Params& params) {
    // A copy of the callback: it may close and destroy this object.
    engine_.post([w = std::weak_ptr<char>(alive_), done = done_, error, params] {
        if (w.expired()) return;
        if (done) done(error, params);
    });
}

std::string LoopbackRedirect::redirect_uri() const {
    return "http://127.0.0.1:" + std::to_string(port_) + kPath;
}

int LoopbackRedirect::extra_callbacks() const {
    std::lock_guard lock(mutex_);
    return extra_;
}

void LoopbackRedirect::close() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the watchdog cannot miss the wake-up between testing its
        // condition and going to sleep.
        closed_ = true;
    }
    cv_.notify_all();
    if (server_) server_->stop();
    // The joinable() tests let close() run twice, or after an open() that failed to bind.
    if (listener_.joinable()) listener_.join();
    if (watchdog_.joinable()) watchdog_.join();
}

}  // namespace platform
