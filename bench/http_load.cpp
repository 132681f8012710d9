// A small HTTP load tool for the server benchmark:
//   bench_http_load rate PORT PATH SECONDS CONNECTIONS   keep-alive requests per second
//   bench_http_load slow PORT PATH SLOW_CLIENTS SAMPLES   median milliseconds of a fresh
//       request while SLOW_CLIENTS send one header line every 2 s

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace {

using Clock = std::chrono::steady_clock;

// Each worker owns one client and sends its next request only after the last one ended, so the
// number of connections caps the requests in flight.
int rate(int port, const std::string& path, int seconds, int connections) {
    std::atomic<long> done{0}, failed{0};
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> workers;
    for (int i = 0; i < connections; ++i) {
        workers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            // The deadline is checked only between requests, so one begun just before it still
            // finishes and counts.
            while (Clock::now() < until) {
                auto res = client.Get(path);
                if (res && res->status == 200) ++done; else ++failed;
            }
        });
    }
    for (auto& w : workers) w.join();
    std::printf("%.0f\n", static_cast<double>(done) / seconds);
    // Integer division sets the tolerance: with 1000 answered, 10 failures still pass and 11 do
    // not; below 100 answered, a single failure gives status 1.
    return failed > done / 100 ? 1 : 0;
}

int slow(int port, const std::string& path, int clients, int samples) {
    std::vector<int> sockets;
    for (int i = 0; i < clients; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The blank line that would end the headers is left out, so the request stays
            // incomplete and the connection stays open on the server.
            const std::string start = "GET " + path + " HTTP/1.1\r\nHost: a\r\n";
            send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            sockets.push_back(fd);
        } else {
            close(fd);
        }
    }
    std::atomic<bool> stop{false};
    std::thread dribbler([&] {
        for (int line = 0; !stop; ++line) {
            const std::string text = "X-Slow-" + std::to_string(line) + ": y\r\n";
            // MSG_NOSIGNAL matters here: if the server has closed a slow connection, a plain send
            // could raise SIGPIPE and end the process.
            for (int fd : sockets) send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            // Twenty naps of 100 ms make the 2 s between lines, yet let the thread notice stop
            // within about one nap.
            for (int t = 0; t < 20 && !stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> ms;
    for (int i = 0; i < samples; ++i) {
        // A new client for each sample, so the time includes connecting.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        const auto start = Clock::now();
        auto res = client.Get(path);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // A failure counts as 1e9 ms and sorts last, so with 5 samples the median shows it once 3
        // have failed.
        ms.push_back(res && res->status == 200 ? took : 1e9);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop = true;
    // Joined before the sockets close, so the dribbler cannot write to a closed descriptor.
    dribbler.join();
    for (int fd : sockets) close(fd);
    std::sort(ms.begin(), ms.end());
    std::printf("%.2f\n", ms[ms.size() / 2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s rate|slow PORT PATH N M\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const int port = std::atoi(argv[2]);
    if (mode == "rate") return rate(port, argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (mode == "slow") return slow(port, argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    return 2;
}
