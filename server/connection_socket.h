#pragma once

#include <string>

namespace httplib {
struct Request;
}

// The HTTP library does not hand its handlers the connection. The misbehaving test
// downloads need it (to notice a client that gave up, and to reset), so it is found
// by matching the request's two endpoints against the process's open sockets.
// Returns -1 when no socket matches.
int connection_socket(const httplib::Request& request);

// True once the peer has closed or broken the connection.
bool peer_gone(int socket);

// Aborts the connection at once with a TCP reset. The descriptor stays open (and
// unconnected) for the library to close as usual.
void reset_connection(int socket);
