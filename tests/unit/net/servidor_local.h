#pragma once

#include <string>

// The project's own server, started once for the whole test run on a free
// loopback port with its test endpoints, and stopped when the run ends.
class ServidorLocal {
public:
    // "http://127.0.0.1:PORT". Fails the current test when it cannot start.
    static const std::string& Base();

    ~ServidorLocal();

private:
    ServidorLocal();
    int pid_ = -1;
    std::string base_;
};
