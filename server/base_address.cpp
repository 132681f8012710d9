/*
 * Builds the start of the addresses sent to a client, from the Host header when it passes the
 * plain-host pattern and otherwise from the connection's local address and port.
 */
#include "base_address.h"

#include <regex>

#include <httplib.h>

bool is_plain_host(const std::string& host) {
    static const std::regex pattern(
        R"(^([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)"
        R"(|\[[0-9A-Fa-f:.]{2,45}\])(:[0-9]{1,5})?$)");
    return host.size() <= 260 && std::regex_match(host, pattern);
}

std::string base_address(const httplib::Request& request) {
    const std::string host = request.get_header_value("Host");
    if (is_plain_host(host)) return "http://" + host;

    std::string address = request.local_addr.empty() ? "127.0.0.1" : request.local_addr;
    // A colon marks an IPv6 address, which needs brackets before a port can follow: "::1" becomes
    // "[::1]".
    if (address.find(':') != std::string::npos) address = "[" + address + "]";
    return "http://" + address + ":" + std::to_string(request.local_port);
}
