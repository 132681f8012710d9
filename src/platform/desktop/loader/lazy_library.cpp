/*
 * Opens a library at most once and looks up functions in it. The first caller of handle() runs
 * dlopen() under the lock while others wait; the outcome, good or bad, is kept and not retried.
 */
#include "platform/desktop/loader/lazy_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/log.h"

namespace platform {

// Both strings are kept as pointers and must outlive the object, as literals do.
LazyLibrary::LazyLibrary(const char* file, const char* what, std::function<void(void*)> on_open)
    : file_(file), what_(what), on_open_(std::move(on_open)) {}

void* LazyLibrary::handle() {
    void* h = nullptr;
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            handle_ = dlopen(file_, RTLD_NOW | RTLD_LOCAL);
            if (!handle_) {
                const char* why = dlerror();
                warn(std::string("cannot open ") + what_ + ": " + (why ? why : file_));
            }
            opened = handle_ != nullptr;
        }
        h = handle_;
    }
    // The hook may call handle() and symbol(): tried_ is set and the mutex is free again.
    if (opened && on_open_) on_open_(h);
    return h;
}

void* LazyLibrary::symbol(const char* name) {
    void* h = handle();
    if (!h) return nullptr;
    void* f = dlsym(h, name);
    if (!f) log(std::string(what_) + " has no " + name);
    return f;
}

}  // namespace platform
