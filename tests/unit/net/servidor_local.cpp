#include "net/servidor_local.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr int kEsperaArranqueMs = 10000;

}  // namespace

const std::string& ServidorLocal::Base() {
    static ServidorLocal servidor({"--test-endpoints"});
    EXPECT_FALSE(servidor.base_.empty()) << "the local server did not start: " << VELUNORA_SERVER_BINARY;
    return servidor.base_;
}

ServidorLocal::ServidorLocal(const std::vector<std::string>& opciones) {
    // Made before the fork: the child of a threaded process must not allocate.
    std::vector<std::string> a = {VELUNORA_SERVER_BINARY, "--port", "0"};
    a.insert(a.end(), opciones.begin(), opciones.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    int tubo[2];
    if (pipe(tubo) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // Goes with us even when we crash.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(tubo[1], STDOUT_FILENO);
        // Its request log would drown the test output.
        int nulo = open("/dev/null", O_WRONLY);
        if (nulo >= 0) dup2(nulo, STDERR_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        execv(VELUNORA_SERVER_BINARY, argv.data());
        _exit(127);
    }
    close(tubo[1]);
    if (pid_ < 0) {
        close(tubo[0]);
        return;
    }
    // The first line tells the port: "listening on 127.0.0.1:PORT".
    std::string linea;
    pollfd p{tubo[0], POLLIN, 0};
    while (linea.find('\n') == std::string::npos && poll(&p, 1, kEsperaArranqueMs) > 0) {
        char buf[256];
        ssize_t n = read(tubo[0], buf, sizeof buf);
        if (n <= 0) break;
        linea.append(buf, std::size_t(n));
    }
    const std::string prefijo = "listening on ";
    auto fin = linea.find('\n');
    if (linea.rfind(prefijo, 0) == 0 && fin != std::string::npos)
        base_ = "http://" + linea.substr(prefijo.size(), fin - prefijo.size());
    // Whatever it prints later must not fill the pipe and block it.
    std::thread([fd = tubo[0]] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
    }).detach();
}

ServidorLocal::~ServidorLocal() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}
