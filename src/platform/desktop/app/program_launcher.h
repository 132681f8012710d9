#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;

// Starts a helper program (a browser, the desktop's opener) without a shell
// and tells the main thread how it ended. A worker waits for each child, so
// none lingers as a zombie; whatever ends after the launcher is gone is told
// to nobody, so it goes before the engine it posts to.
class ProgramLauncher {
public:
    // ok: the program exited with status 0.
    using Ended = std::function<void(bool ok)>;

    explicit ProgramLauncher(Engine& engine);
    ~ProgramLauncher();
    ProgramLauncher(const ProgramLauncher&) = delete;
    ProgramLauncher& operator=(const ProgramLauncher&) = delete;

    // `words`: the program (looked up on PATH) and its arguments, each one
    // word as given. False, with the reason in `error`, when it could not be
    // started; then `ended` is never called.
    bool launch(const std::vector<std::string>& words, Ended ended, std::string& error);

private:
    struct Outbox;
    std::shared_ptr<Outbox> outbox_;
};

}  // namespace platform
