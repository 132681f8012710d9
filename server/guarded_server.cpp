/*
 * Serves a connection by reading each request head itself, checking it, and only then letting the
 * HTTP library parse it. GuardedStream makes that possible: read_head collects bytes up to the end
 * of the head and keeps any surplus, unread puts the approved head back in front, and the
 * library's read drains that buffer before touching the socket. The buffer lives as long as the
 * connection, so bytes of a following request that arrived early carry over to the next turn of
 * the loop. A refused head gets a small JSON error and ends the connection.
 */
#include "guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "server_log.h"

namespace {

using Clock = std::chrono::steady_clock;

// True also when poll reports a hang-up or an error, which it does whatever `events` asks; the
// recv or send that follows then tells. A negative timeout counts as 0, since poll would wait for
// ever on it.
bool wait_for(int sock, short events, std::chrono::milliseconds timeout) {
    pollfd entry{sock, events, 0};
    int ready;
    do {
        ready = poll(&entry, 1, static_cast<int>(std::max<long long>(0, timeout.count())));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

const char* reason_phrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        case 505: return "HTTP Version Not Supported";
        default: return "Error";
    }
}

// A connection's socket, with the bytes read ahead of the library kept in front.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int sock, std::chrono::milliseconds read_timeout, std::chrono::milliseconds write_timeout)
        : sock_(sock), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

    bool is_readable() const override { return ahead() > 0 || wait_for(sock_, POLLIN, read_timeout_); }
    bool is_writable() const override { return wait_for(sock_, POLLOUT, write_timeout_); }

    // Follows recv's convention: -1 on time-out or error, 0 when the peer closed. It may return
    // less than `size`, as it does not mix buffered bytes with a new recv.
    ssize_t read(char* ptr, size_t size) override {
        if (ahead() == 0) {
            if (!wait_for(sock_, POLLIN, read_timeout_)) return -1;
            buffer_.resize(16 * 1024);
            const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            if (n <= 0) {
                buffer_.clear();
                at_ = 0;
                return n;
            }
            buffer_.resize(static_cast<size_t>(n));
            at_ = 0;
        }
        const size_t n = std::min(size, ahead());
        std::memcpy(ptr, buffer_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default. May send only part of `size`.
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { endpoint(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { endpoint(false, ip, port); }
    socket_t socket() const override { return sock_; }

    // Reads the next request's head whole, by `deadline`. Returns "" when the
    // client closed or went quiet before sending anything, else the head; sets
    // `refusal` (400, 408, 431) when it is malformed or cannot be had in time or
    // in size.
    std::string read_head(Clock::time_point deadline, size_t max_bytes, int& refusal) {
        std::string bytes(buffer_, at_);
        buffer_.clear();
        at_ = 0;
        HeadScanner scanner;
        char chunk[16 * 1024];
        for (;;) {
            // Scanned before receiving, because a pipelined request may already be whole in the
            // buffer and waiting for more would stall.
            const HeadScanner::State state = scanner.scan(bytes);
            if (state == HeadScanner::State::malformed) {
                refusal = 400;
                return bytes;
            }
            if (state == HeadScanner::State::complete) {
                buffer_ = bytes.substr(scanner.end());
                bytes.resize(scanner.end());
                return bytes;
            }
            if (bytes.size() > max_bytes) {
                refusal = 431;
                return bytes;
            }
            // Worked out anew each round against a fixed deadline: with 10 seconds in all, a
            // client sending a byte every second is still cut off at 10.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || !wait_for(sock_, POLLIN, left)) {
                if (!bytes.empty()) refusal = 408;
                return bytes;
            }
            const ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
            // A close in mid-head drops the partial bytes and sets no refusal, so the caller ends
            // without answering.
            if (n <= 0) return "";
            bytes.append(chunk, static_cast<size_t>(n));
        }
    }

    // Puts `head` back in front of the bytes read ahead, for the library to read.
    void unread(const std::string& head) {
        // Right only after read_head, which leaves `at_` at 0; otherwise bytes already read would
        // be served again.
        buffer_ = head + buffer_;
        at_ = 0;
    }

    bool has_ahead() const { return ahead() > 0; }

private:
    // `at_` counts the buffered bytes already handed out and stays at or below the buffer's size,
    // so this cannot wrap.
    size_t ahead() const { return buffer_.size() - at_; }

    void endpoint(bool remote, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        const int got = remote ? getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &size)
                               : getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &size);
        // On failure `ip` and `port` keep the caller's values.
        if (got != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            port = ntohs(v4.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            port = ntohs(v6.sin6_port);
        }
        ip = text;
    }

    int sock_;
    std::chrono::milliseconds read_timeout_, write_timeout_;
    std::string buffer_;
    size_t at_ = 0;
};

// `reason` goes into the JSON unescaped, so it must hold no quote, backslash or control character.
void refuse(GuardedStream& stream, int status, const std::string& reason) {
    const std::string body = "{\"status\":\"error\",\"error\":\"" + reason + "\"}";
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                               "\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    stream.write(answer.data(), answer.size());
    log_line("refused " + std::to_string(status) + ": " + reason);
}

std::chrono::milliseconds ms(time_t sec, time_t usec) {
    return std::chrono::milliseconds(sec * 1000 + usec / 1000);
}

}  // namespace

bool GuardedServer::process_and_close_socket(socket_t sock) {
    int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    GuardedStream stream(sock, ms(read_timeout_sec_, read_timeout_usec_), ms(write_timeout_sec_, write_timeout_usec_));

    bool ok = true;
    for (size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
        // The first request gets the read time-out to begin, the next ones the keep-alive time-out.
        const auto idle = left == keep_alive_max_count_ ? ms(read_timeout_sec_, read_timeout_usec_)
                                                        : ms(keep_alive_timeout_sec_, 0);
        // poll sees only the socket, so bytes already in the buffer must skip this wait.
        if (!stream.has_ahead() && !wait_for(sock, POLLIN, idle)) break;
        int refusal = 0;
        const std::string head = stream.read_head(Clock::now() + head_deadline, head_limits.max_bytes, refusal);
        if (refusal == 400) {
            refuse(stream, 400, "a request head whose lines do not all end in CRLF");
            break;
        }
        if (refusal == 408) {
            refuse(stream, 408, "the request headers took too long");
            break;
        }
        if (refusal == 431) {
            refuse(stream, 431, "the request headers are too large");
            break;
        }
        if (head.empty()) break;
        HeadLimits limits = head_limits;
        limits.max_body = payload_max_length_;
        const HeadVerdict verdict = check_head(head, limits);
        if (verdict.status != 0) {
            refuse(stream, verdict.status, verdict.reason);
            break;
        }
        // The library gets the head as check_head returned it, not the text received.
        stream.unread(verdict.head);
        bool closed = false;
        // The last permitted request passes true, telling the library to close the connection
        // after it.
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed) break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}
