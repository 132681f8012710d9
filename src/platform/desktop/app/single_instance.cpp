#include "platform/desktop/app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "shown\n";
// How long a client may take to ask; an idle one must not freeze the guard.
constexpr auto kExchange = std::chrono::seconds(1);
// How long a later start waits to be heard.
constexpr long kAnswerWaitMs = 2000;
// Clients asking at once; a flood beyond it drops the oldest.
constexpr std::size_t kMaxClients = 8;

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

struct Client {
    int fd;
    std::chrono::steady_clock::time_point deadline;
    std::string got;
};

// Reads what the client has sent. True when it is done with: it asked (and
// was answered), or it said something else, or it went away.
bool serve(Client& c, const std::function<void()>& on_request) {
    char buf[sizeof kRequest] = {};
    const std::size_t want = sizeof kRequest - 1 - c.got.size();
    ssize_t n = ::recv(c.fd, buf, want, MSG_DONTWAIT);
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    if (n == 0) return true;
    c.got.append(buf, std::size_t(n));
    if (c.got.size() < sizeof kRequest - 1) return !std::string_view(kRequest).starts_with(c.got);
    if (c.got == kRequest) {
        on_request();
        ::send(c.fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    return true;
}

void run_listener(int listen_fd, int wake_fd, const std::function<void()>& on_request) {
    using Clock = std::chrono::steady_clock;
    std::vector<Client> clients;
    auto drop = [&clients](std::size_t i) {
        ::close(clients[i].fd);
        clients.erase(clients.begin() + std::ptrdiff_t(i));
    };
    for (;;) {
        std::vector<pollfd> fds{{wake_fd, POLLIN, 0}, {listen_fd, POLLIN, 0}};
        int timeout = -1;
        const auto now = Clock::now();
        for (const Client& c : clients) {
            fds.push_back({c.fd, POLLIN, 0});
            const int left = int(std::max<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count(), 0));
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents) break;  // stop()
        // Clients first: their places in fds are those of `clients` now.
        for (std::size_t i = clients.size(); i-- > 0;) {
            const pollfd& p = fds[2 + i];
            if ((p.revents && serve(clients[i], on_request)) || Clock::now() >= clients[i].deadline) drop(i);
        }
        if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        if (fds[1].revents & POLLIN) {
            int c = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c < 0) continue;
            // An abstract socket has no file permissions: hear our own user only.
            ucred peer{};
            socklen_t n = sizeof peer;
            if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &n) != 0 || peer.uid != getuid()) {
                ::close(c);
                continue;
            }
            if (clients.size() >= kMaxClients) drop(0);
            clients.push_back({c, Clock::now() + kExchange, {}});
        }
    }
    for (const Client& c : clients) ::close(c.fd);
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
    const std::uint64_t one = 1;
    if (::write(wake_fd_, &one, sizeof one) != ssize_t(sizeof one)) ::shutdown(listen_fd_, SHUT_RDWR);
    if (listener_.joinable()) listener_.join();
    ::close(listen_fd_);
    ::close(wake_fd_);
    listen_fd_ = wake_fd_ = -1;
}

bool SingleInstance::hand_over() const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A first start that hangs must not hang this one: every step has a deadline.
    timeval limit{kAnswerWaitMs / 1000, (kAnswerWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    socklen_t len = 0;
    sockaddr_un a = address(socket_name_, len);
    char answer[sizeof kAnswer] = {};
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0 &&
              ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRequest - 1) &&
              ::recv(fd, answer, sizeof kAnswer - 1, MSG_WAITALL) == ssize_t(sizeof kAnswer - 1) &&
              std::memcmp(answer, kAnswer, sizeof kAnswer - 1) == 0;
    ::close(fd);
    return ok;
}

void SingleInstance::listen(std::function<void()> on_request) {
    if (!first() || listen_fd_ >= 0) return;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    socklen_t len = 0;
    sockaddr_un a = address(socket_name_, len);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0) {
        warn(std::string("cannot listen for a second start: ") + std::strerror(errno));
        ::close(fd);
        return;
    }
    int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        warn(std::string("cannot listen for a second start: ") + std::strerror(errno));
        ::close(fd);
        return;
    }
    listen_fd_ = fd;
    wake_fd_ = wake;
    listener_ = std::thread([fd, wake, on_request = std::move(on_request)] { run_listener(fd, wake, on_request); });
}

}  // namespace platform
