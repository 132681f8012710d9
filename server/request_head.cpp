/*
 * Finds where a request head ends and decides whether the library may have it. head_end tells the
 * reading loop when the head is complete; check_head then counts its lines and rebuilds it without
 * the Range lines, adding one back if it stood alone and understood_range accepts it.
 */
#include "request_head.h"

#include <regex>
#include <strings.h>

namespace {

// What the HTTP library takes as a byte range set; anything else it would
// answer with 416 on every route.
bool understood_range(const std::string& value) {
    static const std::regex pattern(R"(bytes=(\d*-\d*)(, *\d*-\d*)*)");
    if (!std::regex_match(value, pattern)) return false;
    // "-" alone is no range at all.
    std::string spec;
    // Starts after "bytes=" and runs one step past the end, so the last range is checked like
    // those before a comma. "bytes=0-99, 200-" gives "0-99" and "200-", which both pass;
    // "bytes=5-2" fails because it runs backwards.
    for (size_t at = 6; at <= value.size(); ++at) {
        if (at == value.size() || value[at] == ',') {
            const size_t start = spec.find_first_not_of(' ');
            if (start == std::string::npos) return false;
            spec = spec.substr(start);
            const size_t dash = spec.find('-');
            const std::string first = spec.substr(0, dash), last = spec.substr(dash + 1);
            if (first.empty() && last.empty()) return false;
            // Eighteen digits fit a long long, so stoll below cannot overflow and throw.
            if (first.size() > 18 || last.size() > 18) return false;
            if (!first.empty() && !last.empty() && std::stoll(first) > std::stoll(last)) return false;
            spec.clear();
        } else {
            spec += value[at];
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Returns the position just after the blank line, or 0 while there is none: 18 for "GET /
// HTTP/1.0" and its two line ends.
size_t head_end(const std::string& bytes) {
    const size_t at = bytes.find("\r\n\r\n");
    return at == std::string::npos ? 0 : at + 4;
}

// `head` must hold at least one line end, as what read_head returns without a refusal does unless
// it is empty. The caller takes a status of 0 as accepted.
HeadVerdict check_head(const std::string& head, const HeadLimits& limits) {
    HeadVerdict verdict;
    // read_head looks for the end before it tests the size, so a complete head over the limit gets
    // this far.
    if (head.size() > limits.max_bytes) {
        verdict.status = 431;
        verdict.reason = "the request headers are too large";
        return verdict;
    }
    size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const bool http10 = request_line.size() >= 8 && request_line.compare(request_line.size() - 8, 8, "HTTP/1.0") == 0;

    std::string kept = request_line + "\r\n";
    size_t headers = 0, hosts = 0, ranges = 0;
    std::string range_line, range_value;
    for (size_t at = line_end + 2; at < head.size();) {
        const size_t end = head.find("\r\n", at);
        // An empty line (end == at) is the one that closes the head.
        if (end == std::string::npos || end == at) break;
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        ++headers;
        const size_t colon = line.find(':');
        const std::string name = colon == std::string::npos ? line : line.substr(0, colon);
        if (strcasecmp(name.c_str(), "Host") == 0) ++hosts;
        if (strcasecmp(name.c_str(), "Range") == 0) {
            ++ranges;
            range_line = line;
            range_value = colon == std::string::npos ? "" : trimmed(line.substr(colon + 1));
            // Left out of `kept` but already counted towards the header limit.
            continue;
        }
        kept += line + "\r\n";
    }
    if (headers > limits.max_headers) {
        verdict.status = 431;
        verdict.reason = "too many request headers";
        return verdict;
    }
    if (hosts > 1 || (hosts == 0 && !http10)) {
        verdict.status = 400;
        verdict.reason = "a request needs exactly one Host header";
        return verdict;
    }
    // With a repeated or unreadable Range, the request goes on without one instead of being
    // refused.
    if (ranges == 1 && understood_range(range_value)) kept += range_line + "\r\n";
    verdict.head = kept + "\r\n";
    return verdict;
}
