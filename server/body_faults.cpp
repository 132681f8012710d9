/*
 * Turns query parameters into a BodyFaults value, in which an absent parameter keeps its default.
 * The parameters are read in a fixed order, and the first bad one ends the parse with its reason
 * in `error`. Values out of range are refused, not clamped.
 */
#include "body_faults.h"

#include <charconv>

#include <httplib.h>

namespace {

// A whole decimal number within [low, high].
std::optional<size_t> number(const std::string& text, size_t low, size_t high) {
    size_t value = 0;
    // from_chars accepts no leading space or sign and reports overflow. It stops quietly at the
    // first non-digit, so the end is compared as well: "12x" is refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::optional<BodyFaults> BodyFaults::from_query(const httplib::Request& request, std::string& error) {
    BodyFaults faults;
    if (request.has_param("stall")) {
        auto seconds = number(request.get_param_value("stall"), 1, 600);
        if (!seconds) {
            error = "stall wants seconds from 1 to 600";
            return std::nullopt;
        }
        faults.stall_seconds = static_cast<int>(*seconds);
    }
    if (request.has_param("truncate")) {
        // Zero is a valid count and differs from no parameter at all, hence the optional. Here an
        // empty result can only mean a bad value.
        faults.truncate_after = number(request.get_param_value("truncate"), 0, SIZE_MAX);
        if (!faults.truncate_after) {
            error = "truncate wants a byte count";
            return std::nullopt;
        }
    }
    if (request.has_param("reset")) {
        if (request.get_param_value("reset") != "1") {
            error = "reset wants 1";
            return std::nullopt;
        }
        faults.reset = true;
    }
    if (request.has_param("rate")) {
        auto kib = number(request.get_param_value("rate"), 1, 1024 * 1024);
        if (!kib) {
            error = "rate wants KiB per second from 1 to 1048576";
            return std::nullopt;
        }
        // Converts KiB to bytes, so 4 becomes 4096; the upper bound above keeps the product at
        // 2^30 or less.
        faults.bytes_per_second = *kib * 1024;
    }
    if (request.has_param("trickle")) {
        auto bytes = number(request.get_param_value("trickle"), 1, 1023);
        if (!bytes) {
            error = "trickle wants bytes per second from 1 to 1023";
            return std::nullopt;
        }
        // Shares its field with "rate" and is read later, so it wins when both are given:
        // rate=4&trickle=100 ends at 100 bytes per second.
        faults.bytes_per_second = *bytes;
    }
    for (auto [name, flag] : {std::pair{"etag", &faults.etag}, std::pair{"norange", &faults.ignore_range}}) {
        if (!request.has_param(name)) continue;
        if (request.get_param_value(name) != "1") {
            error = std::string(name) + " wants 1";
            return std::nullopt;
        }
        *flag = true;
    }
    if (request.has_param("cut")) {
        faults.cut_after = number(request.get_param_value("cut"), 0, SIZE_MAX);
        if (!faults.cut_after) {
            error = "cut wants a byte count";
            return std::nullopt;
        }
    }
    return faults;
}
