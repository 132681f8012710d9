/*
 * Runs a server program as a child process and ends it with the object. port_to_serve decides
 * whether a run needs one and on which port; the constructor forks, executes the binary and polls
 * the port until it answers, the child exits or the wait runs out. pid_ carries the state between
 * them: above 0 it names a child not yet reaped, and -1 means there is nothing to stop. Starting
 * and stopping both block the calling thread while they poll.
 */
#include "platform/desktop/app/local_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/desktop/app/command_line.h"
#include "platform/log.h"

namespace platform {
namespace {

// How long a server may take to accept connections, and how often to look.
constexpr auto kStartWait = std::chrono::milliseconds(3000);
constexpr auto kPollEvery = std::chrono::milliseconds(20);
// A server that does not end on SIGTERM within this is killed.
constexpr auto kStopWait = std::chrono::milliseconds(2000);

}  // namespace

std::optional<int> LocalServer::loopback_port(const std::string& api_host) {
    std::string_view s = api_host;
    constexpr std::string_view kScheme = "http://";
    if (!s.starts_with(kScheme)) return std::nullopt;
    s.remove_prefix(kScheme.size());
    std::string_view host = s.substr(0, s.find(':'));
    if (host != "127.0.0.1" && host != "localhost") return std::nullopt;
    // Without a colon the host is all of `s`, and HTTP's default port applies; localhost:8080
    // leaves 8080 to parse.
    if (host.size() == s.size()) return 80;
    std::string_view digits = s.substr(host.size() + 1);
    int port = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // from_chars stops at the first character that is not a digit, so the end check refuses 8080/
    // and 80a. An empty port comes back as an error.
    if (ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) return std::nullopt;
    return port;
}

std::optional<int> LocalServer::port_to_serve(const CommandLine& options, const std::string& default_host) {
    if (!options.server.empty() || options.offline || options.headless) return std::nullopt;
    std::optional<int> port = loopback_port(default_host);
    // A port that already accepts connections needs no second server.
    if (!port || answers(*port)) return std::nullopt;
    return port;
}

bool LocalServer::answers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

std::string LocalServer::binary_beside_executable() {
    std::error_code ec;
    // The link names the running binary, so the result depends neither on the working directory
    // nor on how the app was called.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (self.parent_path() / "velunora-server").string();
}

LocalServer::LocalServer(const std::string& binary, int port, const std::string& log_file) {
    if (access(binary.c_str(), X_OK) != 0) {
        log("no local server to start: " + binary + " is missing");
        return;
    }
    const std::string port_text = std::to_string(port);
    // execv takes pointers to non-const characters but leaves the text alone. The array points
    // into `binary` and `port_text`, which must live until the call.
    std::vector<char*> argv = {const_cast<char*>(binary.c_str()), const_cast<char*>("--port"),
                               const_cast<char*>(port_text.c_str()), nullptr};
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a copy of a threaded process.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Gone with the app, even when the app is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal will come; a changed parent id
        // shows it, and the child leaves by itself.
        if (getppid() != parent) _exit(0);
        int out = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        // dup2 leaves close-on-exec off on the copies, so the server keeps 0, 1 and 2 while the
        // originals close at execv. Without a log file its output goes where the app's does.
        if (null >= 0) dup2(null, 0);
        if (out >= 0) dup2(out, 1), dup2(out, 2);
        execv(binary.c_str(), argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and the buffered output
        // copied from the parent.
        _exit(127);
    }
    if (pid < 0) {
        warn("cannot start the local server");
        return;
    }
    pid_ = pid;
    const auto until = std::chrono::steady_clock::now() + kStartWait;
    while (std::chrono::steady_clock::now() < until) {
        if (answers(port)) {
            log("started the local server on port " + port_text + " (log: " + log_file + ")");
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped and its id may be given to another process; forgetting it keeps
            // stop() from signalling that one.
            pid_ = -1;
            warn("the local server ended at once; see " + log_file);
            return;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    warn("the local server did not come up on port " + port_text + "; see " + log_file);
    // Also resets pid_, so started() is false after a timeout.
    stop();
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + kStopWait;
    int status = 0;
    // 0 means the child still runs; its id, once reaped, ends the loop.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            // SIGKILL cannot be caught or ignored, so a wait without a deadline can follow.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    pid_ = -1;
}

}  // namespace platform
