#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/app_install.h"

namespace platform::testing {

// A browser that offers the install while `offered`; the test answers the
// prompt and the storage estimate through `answer_install` and
// `answer_storage`, and says the offer changed with `change`.
class FakeAppInstall : public AppInstall {
public:
    bool can_install() override { return offered; }
    void install(std::function<void(bool)> done) override {
        ++prompts;
        pending_install = std::move(done);
    }
    void set_on_change(std::function<void()> changed) override { on_change = std::move(changed); }
    void storage(std::function<void(std::optional<Storage>)> done) override { pending_storage = std::move(done); }

    void change(bool now_offered) {
        offered = now_offered;
        if (on_change) on_change();
    }
    void answer_install(bool accepted) {
        if (auto done = std::exchange(pending_install, {})) done(accepted);
    }
    void answer_storage(std::optional<Storage> s) {
        if (auto done = std::exchange(pending_storage, {})) done(s);
    }

    bool offered = false;
    int prompts = 0;
    std::function<void(bool)> pending_install;
    std::function<void(std::optional<Storage>)> pending_storage;
    std::function<void()> on_change;
};

}  // namespace platform::testing
