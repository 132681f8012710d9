#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace platform {

// One reminder agent per data folder: the one holding an exclusive lock on
// a file there. The lock goes with the process, however it ends.
class AgentLock {
public:
    AgentLock() = default;
    ~AgentLock() { release(); }
    AgentLock(const AgentLock&) = delete;
    AgentLock& operator=(const AgentLock&) = delete;

    static std::string path_in(const std::string& data_dir);

    // Takes the lock without waiting and writes this process's id into the
    // file; false when another process holds it (or the file cannot be made).
    bool try_acquire(const std::string& data_dir);
    void release();
    bool held() const { return fd_ >= 0; }

    // The process holding the lock of a data folder, if any.
    static std::optional<pid_t> holder(const std::string& data_dir);

private:
    int fd_ = -1;
};

// Starts the agent program for a data folder, detached (its own session, no
// terminal, not our child), unless one already runs there. Returns once the
// new agent holds its lock, or after a short wait; false when it could not
// be started.
bool start_agent(const std::string& program, const std::string& data_dir);

}  // namespace platform
