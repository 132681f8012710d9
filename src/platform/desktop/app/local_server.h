#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

struct CommandLine;

// The bundled local server, started for a run that would otherwise find no
// server at all: the menu entry starts the app without `make run`'s script,
// and the build's default address is this machine. Ends with the object, or
// with the app should it die first.
class LocalServer {
public:
    // The loopback port of `api_host` when it is this machine's
    // (http://127.0.0.1:P or http://localhost:P), else nothing.
    static std::optional<int> loopback_port(const std::string& api_host);
    // The port to start a server on for this run: only a windowed, online
    // run given no --server, whose build's address (`default_host`) is this
    // machine, with nothing there yet.
    static std::optional<int> port_to_serve(const CommandLine& options, const std::string& default_host);
    // Whether something accepts connections on the loopback port.
    static bool answers(int port);
    // velunora-server beside this program.
    static std::string binary_beside_executable();

    // Starts `binary` on `port`, its output appended to `log_file`, and
    // waits until it accepts connections (a second or so at most). Nothing
    // runs when the binary is missing or does not come up; started() tells.
    LocalServer(const std::string& binary, int port, const std::string& log_file);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    void stop();
    pid_t pid_ = -1;
};

}  // namespace platform
