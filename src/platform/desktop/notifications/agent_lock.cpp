#include "platform/desktop/notifications/agent_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

// How long start_agent waits for the new agent to hold its lock.
constexpr int kReadyWaitMs = 3000;
// The descriptor on which a started agent says it holds the lock.
constexpr int kReadyFd = 3;

}  // namespace

std::string AgentLock::path_in(const std::string& data_dir) { return data_dir + "/reminders.lock"; }

bool AgentLock::try_acquire(const std::string& data_dir) {
    release();
    int fd = ::open(path_in(data_dir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
        log("reminders: cannot write the agent's id into " + path_in(data_dir));
    fd_ = fd;
    return true;
}

void AgentLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // drops the lock
    fd_ = -1;
}

std::optional<pid_t> AgentLock::holder(const std::string& data_dir) {
    int fd = ::open(path_in(data_dir).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<pid_t> out;
    // A separate open file: our own lock elsewhere in this process counts.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        char buf[32] = {};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
        out = pid > 0 ? pid_t(pid) : pid_t(0);
    }
    ::close(fd);
    return out;
}

bool start_agent(const std::string& program, const std::string& data_dir) {
    if (AgentLock::holder(data_dir)) return true;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return false;
    std::string fd_text = std::to_string(kReadyFd);
    std::error_code ec;
    std::string folder = std::filesystem::absolute(data_dir, ec).string();
    std::vector<std::string> args = {program, "--data-dir", folder, "--ready-fd", fd_text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Twice forked, so the agent is nobody's child and leaves no zombie
    // behind; only async-signal-safe calls between fork and exec.
    pid_t child = fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() != 0) _exit(0);
        // Whatever this thread had blocked, the agent starts with nothing blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // The copy stays open across exec.
        if (ready[1] == kReadyFd)
            fcntl(kReadyFd, F_SETFD, 0);
        else
            dup2(ready[1], kReadyFd);
        close_range(kReadyFd + 1, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(ready[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A byte when it holds the lock; the end of the pipe when it gave up
    // (another agent was quicker) or could not start.
    pollfd p{ready[0], POLLIN, 0};
    char byte = 0;
    bool started = poll(&p, 1, kReadyWaitMs) == 1 && read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started && !AgentLock::holder(data_dir)) {
        log("reminders: the agent " + program + " did not start");
        return false;
    }
    return true;
}

}  // namespace platform
