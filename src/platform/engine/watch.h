#pragma once

#include <memory>
#include <utility>

namespace platform {

// Liveness guard. An object that owns a Lifetime hands out Watches; a Watch
// tells whether the object still exists. Callbacks that reach into a screen
// (HTTP answers, audio ends, tween steps) are bound through a Watch so a late
// call after the screen was replaced does nothing.
class Watch {
public:
    Watch() = default;
    explicit Watch(std::weak_ptr<const void> token) : token_(std::move(token)) {}
    bool alive() const { return !token_.expired(); }
    explicit operator bool() const { return alive(); }

private:
    std::weak_ptr<const void> token_;
};

class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    Watch watch() const { return Watch(token_); }

private:
    std::shared_ptr<const void> token_ = std::make_shared<char>(0);
};

// Wraps f so that it runs only while the watched object is alive.
template <class F>
auto guarded(Watch w, F f) {
    return [w = std::move(w), f = std::move(f)](auto&&... args) {
        if (w.alive()) f(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace platform
