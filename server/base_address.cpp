/*
 * Builds the address a client is told to use, from its own Host header when that passes a syntax
 * check and from the connection's local endpoint otherwise. The check matters because the header
 * is client text copied unchanged into the result. is_plain_host cuts the name or bracketed
 * address off the front, then accepts only a port in what remains.
 */
#include "base_address.h"

#include <string_view>

#include <httplib.h>

namespace {

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_hex_or_v6(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// Dot-separated labels of 1 to 63 letters, digits and inner hyphens.
bool is_host_name(std::string_view name) {
    if (name.empty()) return false;
    for (;;) {
        const size_t dot = name.find('.');
        const std::string_view label = name.substr(0, dot);
        if (label.empty() || label.size() > 63 || !is_alnum(label.front()) || !is_alnum(label.back())) return false;
        for (char c : label) {
            if (!is_alnum(c) && c != '-') return false;
        }
        // A name with a trailing dot does not succeed here: "a." leaves an empty last label,
        // refused above.
        if (dot == std::string_view::npos) return true;
        name.remove_prefix(dot + 1);
    }
}

}  // namespace

bool is_plain_host(const std::string& host) {
    if (host.size() > 260) return false;
    std::string_view name = host;
    if (!name.empty() && name.front() == '[') {
        const size_t close = name.find(']');
        // `close - 1` is the length between the brackets: "[::1]" has `close` 4, so 3.
        if (close == std::string_view::npos || close - 1 < 2 || close - 1 > 45) return false;
        for (char c : name.substr(1, close - 1)) {
            if (!is_hex_or_v6(c)) return false;
        }
        name.remove_prefix(close + 1);
    } else {
        const size_t colon = name.find(':');
        if (!is_host_name(name.substr(0, colon))) return false;
        // Keeps the colon, so "host:80" leaves ":80" and "host:" is refused below.
        name.remove_prefix(colon == std::string_view::npos ? name.size() : colon);
    }
    if (name.empty()) return true;
    // ":" and 1 to 5 digits.
    if (name.front() != ':' || name.size() < 2 || name.size() > 6) return false;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string base_address(const httplib::Request& request) {
    const std::string host = request.get_header_value("Host");
    if (is_plain_host(host)) return "http://" + host;

    std::string address = request.local_addr.empty() ? "127.0.0.1" : request.local_addr;
    // Brackets keep an IPv6 address's colons apart from the port's.
    if (address.find(':') != std::string::npos) address = "[" + address + "]";
    return "http://" + address + ":" + std::to_string(request.local_port);
}
