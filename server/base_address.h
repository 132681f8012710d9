#pragma once

#include <string>

namespace httplib {
struct Request;
}

// "http://host:port" under which the client reached us, for the audio addresses of
// the theme list. The Host header is used only when it is a plain host[:port]
// (a name, an IPv4 address or a bracketed IPv6 address); anything else falls
// back to the local address of the connection.
std::string base_address(const httplib::Request& request);

bool is_plain_host(const std::string& host);
