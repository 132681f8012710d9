#pragma once
// The local server binary, run for a test and spoken to over loopback.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <httplib.h>

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the server binary; its standard error goes to a file of its own.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) {
        const std::string name = "velunora-server-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        log_ = std::filesystem::temp_directory_path() / (name + ".log");
        // A data folder of its own, so no run sees another's registrations.
        data_ = std::filesystem::temp_directory_path() / (name + "-data");
        if (std::find(args.begin(), args.end(), "--data") == args.end()) {
            args.push_back("--data");
            args.push_back(data_.string());
        }
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
            dup2(out[1], STDOUT_FILENO);
            int err = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(VELUNORA_SERVER_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        port_ = read_port(out[0]);
        close(out[0]);
    }

    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove(log_, ec);
        std::filesystem::remove_all(data_, ec);
    }

    int port() const { return port_; }
    std::string log() const { return read_file(log_); }
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_url_encode(false);
        client.set_read_timeout(10, 0);
        return client;
    }

private:
    // The first line is "listening on HOST:PORT"; give up after ten seconds.
    static int read_port(int fd) {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<size_t>(n));
        }
        const std::string prefix = "listening on 127.0.0.1:";
        if (line.rfind(prefix, 0) != 0) return -1;
        return std::atoi(line.c_str() + prefix.size());
    }

    static inline int count_ = 0;
    pid_t pid_ = -1;
    int port_ = -1;
    std::filesystem::path log_;
    std::filesystem::path data_;
};


#include <netinet/in.h>
#include <sys/socket.h>

// A connection to the server spoken to byte by byte, for requests a client
// library would not send.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }

    // False once the server has closed or reset the connection.
    bool send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // What arrives until the server closes, `limit` bytes have come, or nothing
    // comes for `quiet`.
    std::string receive(std::chrono::milliseconds quiet = std::chrono::seconds(10), size_t limit = 64 << 20) {
        std::string text;
        char buffer[65536];
        while (text.size() < limit) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, static_cast<int>(quiet.count())) <= 0) break;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    // True once the server has closed (or reset) its side within `wait`.
    bool closed_by_server(std::chrono::milliseconds wait = std::chrono::seconds(2)) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return false;
        char byte;
        return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
    }

    // The status code of the first answer in `text`, or 0.
    static int status_of(const std::string& text) {
        if (text.rfind("HTTP/1.", 0) != 0 || text.size() < 12) return 0;
        return std::atoi(text.c_str() + 9);
    }

private:
    int fd_ = -1;
};
