#pragma once

#include <string>
#include <vector>

// The project's own server, started once for the whole test run on a free
// loopback port with its test endpoints, and stopped when the run ends.
class ServidorLocal {
public:
    // "http://127.0.0.1:PORT". Fails the current test when it cannot start.
    static const std::string& Base();

    // One of its own, with more options for the server.
    explicit ServidorLocal(const std::vector<std::string>& opciones);
    const std::string& base() const { return base_; }
    ~ServidorLocal();

private:
    int pid_ = -1;
    std::string base_;
};
