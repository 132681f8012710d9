#pragma once

#include <chrono>

#include <httplib.h>

#include "request_head.h"

// The HTTP library's server, with each request's head read here first: within a
// total deadline (so a client dribbling header lines cannot hold a worker for
// ever), within size and count limits, with one Host; only then does the library
// parse it. Also sets TCP_NODELAY, so an answer's last segment does not wait for
// the client's delayed acknowledgement.
class GuardedServer : public httplib::Server {
public:
    std::chrono::milliseconds head_deadline{10000};
    HeadLimits head_limits;

private:
    bool process_and_close_socket(socket_t sock) override;
};
