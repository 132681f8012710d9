#pragma once

#include <functional>
#include <map>
#include <optional>

#include "platform/app_install.h"

namespace platform {

class Engine;

// The browser's install prompt, kept by the page when the browser offers it
// (page/start.js), and navigator.storage's estimate of the site's storage.
// Answers are posted to the engine.
class WebAppInstall : public AppInstall {
public:
    explicit WebAppInstall(Engine& engine);
    ~WebAppInstall() override;

    bool can_install() override;
    void install(std::function<void(bool accepted)> done) override;
    void set_on_change(std::function<void()> changed) override;
    void storage(std::function<void(std::optional<Storage>)> done) override;

    // From the page.
    void changed();
    void installed(int id, bool accepted);
    void stored(int id, double used, double quota);

private:
    Engine& engine_;
    std::function<void()> on_change_;
    int next_id_ = 1;
    std::map<int, std::function<void(bool)>> installs_;
    std::map<int, std::function<void(std::optional<Storage>)>> estimates_;
};

}  // namespace platform
