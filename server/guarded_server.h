#pragma once

#include <chrono>

#include <httplib.h>

#include "request_head.h"

// The HTTP library's server, with each request's head read here first: within a
// total deadline (so a client dribbling header lines cannot hold a worker for
// ever), within size and count limits, checked by check_head (one Host, one
// framing, a Range the library can read); only then does the library parse it.
// A head refused is answered at once and the connection closed. Also sets TCP_NODELAY, so an answer's last segment does not wait for
// the client's delayed acknowledgement.
class GuardedServer : public httplib::Server {
public:
    std::chrono::milliseconds head_deadline{10000};
    HeadLimits head_limits;

    // Serves one connection until it ends, and closes it. Public so that the
    // fuzz target can hand it a connection as the listener does.
    bool process_and_close_socket(socket_t sock) override;
};
