/*
 * Finds the descriptor behind a request by walking the process's open descriptors in Linux's
 * /proc, then lets callers poll or reset that connection directly. The descriptor is borrowed:
 * nothing here closes it, and its number means this connection only while the library keeps it
 * open.
 */
#include "connection_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>

#include <httplib.h>

namespace {

bool endpoint_is(const sockaddr_storage& address, const std::string& ip, int port) {
    char text[INET6_ADDRSTRLEN] = {};
    int actual_port = -1;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        actual_port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        actual_port = ntohs(v6.sin6_port);
    } else {
        return false;
    }
    // Addresses are compared as text, so `ip` must be written the way inet_ntop writes it.
    return actual_port == port && ip == text;
}

}  // namespace

int connection_socket(const httplib::Request& request) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_storage peer{};
        socklen_t peer_size = sizeof peer;
        // Fails for files, pipes and listening sockets, which are thereby skipped.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) != 0) continue;
        if (!endpoint_is(peer, request.remote_addr, request.remote_port)) continue;
        sockaddr_storage local{};
        socklen_t local_size = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0) continue;
        // One client address and port can be connected to several local ports, so the local end
        // has to match too.
        if (endpoint_is(local, request.local_addr, request.local_port)) return fd;
    }
    return -1;
}

bool peer_gone(int socket) {
    pollfd entry{socket, POLLRDHUP, 0};
    // The zero timeout makes this a look at the present state without waiting. No event, or a
    // failed poll, counts as a peer still present.
    if (poll(&entry, 1, 0) <= 0) return false;
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void reset_connection(int socket) {
    // Lingering with a zero timeout makes a close drop unsent data and reset the connection.
    linger option{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    // Connecting a TCP socket to AF_UNSPEC drops the connection with a reset;
    // closing it would instead race the library, which closes it after a FIN.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    connect(socket, &unspecified, sizeof unspecified);
}
