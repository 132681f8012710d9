#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// What a browser gives an app that runs in it as a page: installing it as
// one of the phone's apps, when the browser offers that, and the room its
// data takes. Only the browser build has one (`services().app_install`).
class AppInstall {
public:
    struct Storage {
        std::int64_t used = 0;   // bytes
        std::int64_t quota = 0;  // bytes the browser allows the site; 0 when it says nothing
    };

    virtual ~AppInstall() = default;

    // The browser would show its install prompt now.
    virtual bool can_install() = 0;
    // Shows that prompt; `done` comes later on the main thread with whether
    // the user said yes.
    virtual void install(std::function<void(bool accepted)> done) = 0;
    // Called on the main thread whenever `can_install` may have changed;
    // one listener, replaced by the next (empty: none).
    virtual void set_on_change(std::function<void()> changed) = 0;
    // The storage used, later on the main thread; nothing when the browser
    // cannot tell.
    virtual void storage(std::function<void(std::optional<Storage>)> done) = 0;
};

}  // namespace platform
