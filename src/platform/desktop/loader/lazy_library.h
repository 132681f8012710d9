#pragma once

#include <functional>
#include <mutex>

namespace platform {

// A shared library opened with dlopen the first time it is needed, once,
// from any thread, instead of by the loader at start-up.
class LazyLibrary {
public:
    // `file` as dlopen takes it; `what` names it in the log ("the font
    // library"). `on_open` runs once right after it opened, outside the lock,
    // so the library's own calls may come back here.
    LazyLibrary(const char* file, const char* what, std::function<void(void*)> on_open = {});

    // The handle, opening the library now if nobody tried yet; nullptr when
    // it cannot be opened (logged once).
    void* handle();
    // The function `name` of the library, or nullptr (logged).
    void* symbol(const char* name);
    // Runs `f(opened)` under the lock, `opened` telling whether an open was
    // tried yet; for calls that must not open the library themselves.
    template <class F>
    auto peek(F&& f) {
        std::lock_guard lock(mutex_);
        return f(tried_, handle_);
    }

private:
    const char* file_;
    const char* what_;
    std::function<void(void*)> on_open_;
    std::mutex mutex_;
    bool tried_ = false;
    void* handle_ = nullptr;
};

}  // namespace platform
