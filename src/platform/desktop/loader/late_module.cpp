/*
 * Loads a shared library once and hands out the backends its entry point returns. backends() is
 * the gate: the worker thread and direct callers pass the same once_ flag, so whoever comes first
 * runs load() and the rest wait for its result, good or bad. A separate mutex guards the starting
 * and joining of the worker.
 */
#include "platform/desktop/loader/late_module.h"

#include <dlfcn.h>

#include <utility>

#include "platform/sdl/beside_program.h"
#include "platform/desktop/loader/late_backends.h"
#include "platform/log.h"

namespace platform {

LateModule::LateModule(Opener open) : open_(std::move(open)) {}

// The worker uses this object, and destroying a std::thread that is still joinable would end the
// program.
LateModule::~LateModule() { wait(); }

LateModule::Opener LateModule::file(std::string path) {
    return [path = std::move(path)](std::string& error) -> LateBackends* {
        if (path.empty()) {
            error = "the executable's folder is unknown";
            return nullptr;
        }
        // Every symbol is resolved now, so a broken module fails here and
        // not in the middle of a call.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = why ? why : "cannot open " + path;
            return nullptr;
        }
        auto entry = reinterpret_cast<LateBackendsEntry>(dlsym(handle, kLateBackendsEntry));
        LateBackends* backends = entry ? entry(kLateBackendsVersion) : nullptr;
        if (!backends) {
            error = path + (entry ? " was built for another version of the app" : " has no entry point");
            dlclose(handle);
        }
        // On success the handle is let go without dlclose(), which keeps the library mapped for
        // the objects it makes.
        return backends;
    };
}

std::string LateModule::path_beside_executable() { return beside_program(VELUNORA_LATE_MODULE_FILE); }

void LateModule::load_in_background(std::function<void()> then) {
    std::lock_guard lock(worker_mutex_);
    if (started_) return;
    started_ = true;
    // `then` must not call wait(): the worker would be joining itself.
    worker_ = std::thread([this, then = std::move(then)] {
        backends();
        if (then) then();
    });
}

void LateModule::wait() {
    std::lock_guard lock(worker_mutex_);
    if (worker_.joinable()) worker_.join();
}

LateBackends* LateModule::backends() {
    // A caller that arrives while the worker loads waits for it here.
    std::call_once(once_, [this] { load(); });
    // Read without a lock: call_once() makes the write in load() visible to every caller that gets
    // past it.
    return backends_;
}

void LateModule::load() {
    std::string error;
    backends_ = open_ ? open_(error) : nullptr;
    if (!backends_)
        warn("cannot load the module of network, keyring and audio backends (" +
            (error.empty() ? std::string("no module") : error) +
            "): requests fail, secrets are kept for this run only and the app plays silently");
}

}  // namespace platform
