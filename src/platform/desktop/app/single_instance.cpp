/*
 * Settles which process owns a data folder by a lock on a file in it, and lets a later process
 * reach the owner over an abstract Unix socket. The constructor derives the socket name from the
 * folder and the user id, so both sides arrive at the same address on their own. listen() starts a
 * thread that takes one connection at a time, and stop() ends it before the socket is closed.
 */
#include "platform/desktop/app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/log.h"

namespace platform {
namespace {

constexpr char kRequest[] = "show\n";

// len covers only the family, the leading NUL and the name. Abstract names are compared over their
// full length, so passing the whole struct size would make the trailing zeros part of the name.
sockaddr_un address(const std::string& name, socklen_t& len) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // A leading NUL puts the name in the abstract namespace.
    std::size_t n = std::min(name.size(), sizeof a.sun_path - 1);
    std::memcpy(a.sun_path + 1, name.data(), n);
    len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& data_dir) {
    std::error_code ec;
    // Two spellings of one folder, such as a relative path or a symlink, must hash to the same
    // socket name.
    std::string folder = std::filesystem::weakly_canonical(data_dir, ec).string();
    if (ec) folder = data_dir;
    socket_name_ = "velunora-" + std::to_string(std::hash<std::string>{}(folder)) + "-" + std::to_string(getuid());
    int fd = ::open((folder + "/.velunora.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A folder where no lock can be made is still the app's to use.
        warn("cannot make the lock in " + folder + ": " + std::strerror(errno));
        lock_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return;
    }
    // The kernel drops the lock once the process is gone, even after a crash, so a leftover file
    // does not block the next start.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock_fd_ = fd;
    } else {
        ::close(fd);
    }
}

SingleInstance::~SingleInstance() {
    stop();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

void SingleInstance::stop() {
    if (listen_fd_ < 0) return;
    // Wakes the blocked accept.
    ::shutdown(listen_fd_, SHUT_RDWR);
    // The thread works on its own copy of the descriptor number, so it must have ended before
    // close lets that number be reused.
    if (listener_.joinable()) listener_.join();
    ::close(listen_fd_);
    listen_fd_ = -1;
}

bool SingleInstance::hand_over() const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    socklen_t len = 0;
    sockaddr_un a = address(socket_name_, len);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0 &&
              ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRequest - 1);
    ::close(fd);
    return ok;
}

void SingleInstance::listen(std::function<void()> on_request) {
    // A second call must not get through: assigning over a running std::thread terminates the
    // program.
    if (!first() || listen_fd_ >= 0) return;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    socklen_t len = 0;
    sockaddr_un a = address(socket_name_, len);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0) {
        warn(std::string("cannot listen for a second start: ") + std::strerror(errno));
        ::close(fd);
        return;
    }
    listen_fd_ = fd;
    listener_ = std::thread([fd, on_request = std::move(on_request)] {
        for (;;) {
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                if (errno == EINTR) continue;
                return;  // shut down
            }
            // An abstract socket has no file permissions: hear our own user only.
            ucred peer{};
            socklen_t n = sizeof peer;
            char buf[16] = {};
            bool same_user = ::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &n) == 0 && peer.uid == getuid();
            // The buffer has room beyond the five request bytes, so a longer message gives a
            // different count and is ignored.
            ssize_t got = same_user ? ::recv(c, buf, sizeof buf - 1, 0) : -1;
            ::close(c);
            if (got == ssize_t(sizeof kRequest - 1) && std::memcmp(buf, kRequest, std::size_t(got)) == 0) on_request();
        }
    });
}

}  // namespace platform
