#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class LateBackends;

// The module of late backends, loaded once: on a worker thread after the
// first frame, or on the spot by the first caller that needs it before
// then (waiting for a load already under way). A module that cannot be
// loaded is logged once; callers then get nullptr and fall back. The module
// is never unloaded: objects made by it may live until exit.
class LateModule {
public:
    // Opens the module: its backends, or nullptr with `error` set.
    using Opener = std::function<LateBackends*(std::string& error)>;

    explicit LateModule(Opener open);
    // Waits for a load still under way.
    ~LateModule();
    LateModule(const LateModule&) = delete;
    LateModule& operator=(const LateModule&) = delete;

    // dlopen()s the shared library at `path`.
    static Opener file(std::string path);
    // The module built beside the running executable; empty when the
    // executable's own path cannot be read.
    static std::string path_beside_executable();

    // Starts loading on a worker thread; `then` runs on that thread once
    // the load has succeeded or failed. Only the first call does anything.
    void load_in_background(std::function<void()> then = {});
    // Waits for the worker, if one was started.
    void wait();

    // Any thread. Loads the module now unless that has happened.
    LateBackends* backends();

private:
    void load();

    Opener open_;
    std::once_flag once_;
    LateBackends* backends_ = nullptr;
    std::mutex worker_mutex_;
    std::thread worker_;
    bool started_ = false;
};

}  // namespace platform
