// Each input is the bytes one client sends on one connection to the real
// server (every route but the test ones): the head check, the library's
// parsing of what it hands on, bodies with a length or chunked, ranges,
// keep-alive requests one after another.

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "guarded_server.h"
#include "server_context.h"
#include "server_setup.h"
#include "social_network.h"

// The server's log, silenced.
void log_line(const std::string&) {}

namespace {

struct Harness {
    ServerContext context{
        ContentStore::load(VELUNORA_CONTENT_DIR), MediaLibrary(VELUNORA_MEDIA_DIR), Accounts(":memory:"),
        PeerRateLimit(20, std::chrono::seconds(60))};
    SocialNetwork social{std::chrono::seconds(3600)};
    GuardedServer server;

    Harness() {
        configure_server(server, context, social, false);
        // A connection's loop runs only while the server listens.
        server.bind_to_any_port("127.0.0.1");
        std::thread([this] { server.listen_after_bind(); }).detach();
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

void send_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;  // lives as long as the process
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
    // Room for the whole input one way and every answer the other, so neither
    // side waits on the other.
    const int room = 1 << 20;
    for (int fd : ends) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    send_all(ends[0], data, size);
    shutdown(ends[0], SHUT_WR);
    harness->server.process_and_close_socket(ends[1]);
    char answer[64 * 1024];
    while (::recv(ends[0], answer, sizeof answer, 0) > 0) {}
    close(ends[0]);
    return 0;
}
