#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform {

class Engine;

// The address a page in the browser comes back to: a listener on
// 127.0.0.1 at a port the system picks, for one attempt. It takes exactly
// one callback carrying the attempt's `state`; a request without it (from
// anyone on the machine) is answered 400 and changes nothing, and the
// time-out ends the attempt as an error. Later callbacks with the state are
// refused and counted, so the owner can fail an attempt that someone tried
// to answer twice. The result reaches `done` on the main thread; the
// listener closes with the object.
class LoopbackRedirect {
public:
    using Params = std::multimap<std::string, std::string>;
    // error empty: the callback's query parameters, state removed.
    using Done = std::function<void(const std::string& error, const Params& params)>;

    LoopbackRedirect(Engine& engine, std::string state, std::chrono::milliseconds timeout, Done done);
    ~LoopbackRedirect();
    LoopbackRedirect(const LoopbackRedirect&) = delete;
    LoopbackRedirect& operator=(const LoopbackRedirect&) = delete;

    // Binds and starts listening; false with `error` set when it cannot.
    bool open(std::string& error);
    // "http://127.0.0.1:PORT/callback".
    std::string redirect_uri() const;
    // Callbacks with the state that arrived after the first one.
    int extra_callbacks() const;
    // Stops listening now.
    void close();

private:
    void finish(const std::string& error, const Params& params);

    Engine& engine_;
    std::string state_;
    std::chrono::milliseconds timeout_;
    Done done_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread listener_;
    std::thread watchdog_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool answered_ = false;
    bool closed_ = false;
    int extra_ = 0;
    // Posted results check it, so one that arrives after the object is gone does nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace platform
