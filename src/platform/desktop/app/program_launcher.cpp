/*
 * Spawns a program and leaves a detached thread to wait for it and post the result to the engine.
 * Launcher and threads share the Outbox, which lives as long as its last holder; the destructor
 * clears the engine pointer in it, and threads that finish later post nothing.
 */
#include "platform/desktop/app/program_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/engine/engine.h"

extern char** environ;

namespace platform {

struct ProgramLauncher::Outbox {
    std::mutex mutex;
    Engine* engine = nullptr;
};

ProgramLauncher::ProgramLauncher(Engine& engine) : outbox_(std::make_shared<Outbox>()) { outbox_->engine = &engine; }

ProgramLauncher::~ProgramLauncher() {
    std::lock_guard lock(outbox_->mutex);
    outbox_->engine = nullptr;
}

bool ProgramLauncher::launch(const std::vector<std::string>& words, Ended ended, std::string& error) {
    if (words.empty() || words[0].empty()) {
        error = "no program to start";
        return false;
    }
    // posix_spawnp wants writable words, so `argv` points into this copy, which must not change
    // afterwards.
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (auto& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value, not errno.
    int rc = posix_spawnp(&pid, copy[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "cannot start " + copy[0] + ": " + std::strerror(rc);
        return false;
    }
    std::thread([pid, outbox = outbox_, ended = std::move(ended)]() mutable {
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // A program ended by a signal counts as failed.
        bool ok = r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Held through the post, so the destructor cannot finish between the check and the use of
        // the engine.
        std::lock_guard lock(outbox->mutex);
        if (outbox->engine && ended) outbox->engine->post([ended = std::move(ended), ok] { ended(ok); });
    }).detach();
    return true;
}

}  // namespace platform
