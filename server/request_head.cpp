/*
 * Decides where a request's head ends and whether it may go on to the HTTP library. HeadScanner is
 * fed the growing buffer until it reports a complete head. check_head then splits that head into
 * request line and header lines, works on views into it, and builds a fresh copy in which the
 * body's length, Connection and Range are written anew while the other lines pass unchanged. Any
 * refusal leaves at once with a status and a reason, and the new head is set only after the last
 * check.
 */
#include "request_head.h"

#include <optional>
#include <vector>

#include "range_header.h"

namespace {

// Two bytes long, which is why check_head steps over a line's end by adding 2.
constexpr std::string_view kCrlf = "\r\n";
// More digits than this is no length any body could have.
constexpr size_t kMaxLengthDigits = 18;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Ignores case for ASCII letters only, whatever the locale, as header names and codings need.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool is_token_char(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // A NUL is refused too: the view's length leaves out the literal's terminator, so find cannot
    // match it.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!is_token_char(c)) return false;
    }
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same bytes, so it stays valid only as long as the text it was cut from.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Visible characters, spaces and tabs, and bytes past ASCII; no other control character.
bool is_field_value(std::string_view text) {
    for (char c : text) {
        // Where char is signed, a byte past ASCII is negative and would count as below 0x20; the
        // cast keeps such bytes allowed.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) return false;
    }
    return true;
}

// The elements of a comma-separated list, trimmed; empty elements kept, so a
// caller can refuse them.
std::vector<std::string_view> list_elements(std::string_view value) {
    // An empty value gives one empty element, not an empty list, so an empty Content-Length still
    // reaches length_value and is refused there.
    std::vector<std::string_view> out;
    for (;;) {
        const size_t comma = value.find(',');
        // Without a comma the count is npos, and substr then takes all the rest as the last
        // element.
        out.push_back(trimmed(value.substr(0, comma)));
        if (comma == std::string_view::npos) return out;
        value.remove_prefix(comma + 1);
    }
}

// Digits only: "007" gives 7, while "+5", "5 5" and an empty text give nothing. Eighteen nines are
// far below the limit of uint64_t, so the sum below cannot overflow.
std::optional<uint64_t> length_value(std::string_view text) {
    if (text.empty() || text.size() > kMaxLengthDigits) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// Methods whose body the HTTP library (0.11) reads; it leaves any other
// request's body on the connection, to be read as the next request.
bool library_reads_body(std::string_view method) {
    for (std::string_view m : {"POST", "PUT", "PATCH", "DELETE", "PRI"}) {
        if (method == m) return true;
    }
    return false;
}

struct RequestLine {
    std::string_view method, target;
    bool http10 = false;
};

// method SP target SP HTTP-version; returns 0 or the status to refuse with.
int parse_request_line(std::string_view line, RequestLine& out) {
    // Splits at the first two spaces, so an extra one always fails: in "GET /a b HTTP/1.1" the
    // version becomes "b HTTP/1.1", and two spaces after the method leave an empty target.
    const size_t first_space = line.find(' ');
    if (first_space == std::string_view::npos) return 400;
    out.method = line.substr(0, first_space);
    const size_t second_space = line.find(' ', first_space + 1);
    if (second_space == std::string_view::npos) return 400;
    out.target = line.substr(first_space + 1, second_space - first_space - 1);
    const std::string_view version = line.substr(second_space + 1);
    if (!is_token(out.method) || out.target.empty()) return 400;
    // The split has already ruled out spaces; this catches tabs and other control characters.
    // Bytes past ASCII pass.
    for (char c : out.target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return 400;
    }
    if (version == "HTTP/1.1") return 0;
    if (version == "HTTP/1.0") {
        out.http10 = true;
        return 0;
    }
    // A well-formed version that is not served, such as "HTTP/2.0", gets 505; "http/1.1" or a
    // longer text is a malformed line and gets 400.
    const bool looks_like_version = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[5] >= '0' &&
                                    version[5] <= '9' && version[6] == '.' && version[7] >= '0' && version[7] <= '9';
    return looks_like_version ? 505 : 400;
}

}  // namespace

// In "GET / HTTP/1.1\r\n\r\n" the first CR is at 14, so the next line starts at 16; the second CR
// is at 16 as well, which makes that line empty and end_ 18. Stop calling once it returns
// complete: a further call would go on into the bytes after the head.
HeadScanner::State HeadScanner::scan(std::string_view bytes) {
    while (at_ < bytes.size()) {
        const char c = bytes[at_];
        if (c == '\n' || c == '\0') return State::malformed;
        if (c != '\r') {
            ++at_;
            continue;
        }
        // at_ stays on the CR, so the next call looks at it again together with the byte after it.
        if (at_ + 1 == bytes.size()) return State::incomplete;  // the LF may be on its way
        if (bytes[at_ + 1] != '\n') return State::malformed;
        const bool empty_line = at_ == line_start_;
        at_ += 2;
        line_start_ = at_;
        if (empty_line) {
            end_ = at_;
            return State::complete;
        }
    }
    return State::incomplete;
}

HeadVerdict check_head(std::string_view head, const HeadLimits& limits) {
    HeadVerdict verdict;
    auto refuse = [&verdict](int status, const char* reason) {
        verdict.status = status;
        verdict.reason = reason;
        return verdict;
    };
    if (head.size() > limits.max_bytes) return refuse(431, "the request headers are too large");

    // A head that is only an empty line has its CRLF at 0 and fails below as an empty request
    // line.
    const size_t line_end = head.find(kCrlf);
    if (line_end == std::string_view::npos) return refuse(400, "no request line");
    RequestLine request;
    const std::string_view request_line = head.substr(0, line_end);
    if (const int status = parse_request_line(request_line, request)) {
        return refuse(status,
                      status == 505 ? "only HTTP/1.0 and HTTP/1.1 are spoken here" : "a malformed request line");
    }
    // The query does not count; without a '?' the whole target is measured.
    if (request.target.substr(0, request.target.find('?')).size() > limits.max_path) {
        return refuse(414, "the request path is too long");
    }

    // Range, Content-Length, Transfer-Encoding and Connection are held back in the loop and added
    // after it, when their lines can be judged together.
    std::string kept(request_line);
    kept += kCrlf;
    size_t headers = 0, hosts = 0, ranges = 0;
    std::string_view range_value;
    std::vector<std::string_view> lengths, codings;
    bool has_length = false, has_coding = false;
    std::vector<std::string_view> connection_lines;
    for (size_t at = line_end + 2; at < head.size();) {
        const size_t end = head.find(kCrlf, at);
        if (end == std::string_view::npos) return refuse(400, "a header line without its end");
        const std::string_view line = head.substr(at, end - at);
        at = end + 2;
        if (line.empty()) break;
        if (++headers > limits.max_headers) return refuse(431, "too many request headers");
        // A leading blank would continue the line before it. The line is not empty here, so
        // front() is valid.
        if (is_blank(line.front())) return refuse(400, "a folded header line");
        const size_t colon = line.find(':');
        // The name must reach right up to the colon: "Host : a" fails because a space is no token
        // character, and ": a" because the name is empty.
        if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) {
            return refuse(400, "a malformed header line");
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!is_field_value(value)) return refuse(400, "a control character in a header");

        if (same_word(name, "Host")) {
            ++hosts;
        } else if (same_word(name, "Range")) {
            ++ranges;
            range_value = value;
            continue;
        } else if (same_word(name, "Content-Length")) {
            has_length = true;
            for (std::string_view element : list_elements(value)) lengths.push_back(element);
            continue;
        } else if (same_word(name, "Transfer-Encoding")) {
            has_coding = true;
            for (std::string_view element : list_elements(value)) codings.push_back(element);
            continue;
        } else if (same_word(name, "Connection")) {
            connection_lines.push_back(line);
            continue;
        }
        kept += line;
        kept += kCrlf;
    }
    if (hosts > 1 || (hosts == 0 && !request.http10)) return refuse(400, "a request needs exactly one Host header");

    // The body's framing: one reading of it only, or none at all.
    std::optional<uint64_t> length;
    // Repeats of one length collapse: "5, 5" or two lines of 5 become a single 5, "5, 6" is
    // refused, and so is "5," for its empty last element.
    for (std::string_view element : lengths) {
        const std::optional<uint64_t> value = length_value(element);
        if (!value) return refuse(400, "a Content-Length that is no length");
        if (length && *length != *value) return refuse(400, "Content-Lengths that differ");
        length = value;
    }
    if (has_coding) {
        if (has_length) return refuse(400, "both Content-Length and Transfer-Encoding");
        if (request.http10) return refuse(400, "Transfer-Encoding on HTTP/1.0");
        if (codings.empty() || !same_word(codings.back(), "chunked")) {
            return refuse(400, "a body that does not end chunked");
        }
        // The last coding is chunked by now, so "gzip, chunked" ends as 501 and "chunked, chunked"
        // as 400.
        if (codings.size() > 1) {
            for (size_t i = 0; i + 1 < codings.size(); ++i) {
                if (same_word(codings[i], "chunked")) return refuse(400, "a body chunked twice");
            }
            return refuse(501, "a transfer coding other than chunked");
        }
    }
    if (length && *length > limits.max_body) return refuse(413, "the body is too large");

    if (length) kept += "Content-Length: " + std::to_string(*length) + "\r\n";
    if (has_coding) kept += "Transfer-Encoding: chunked\r\n";
    // A length of 0 leaves nothing on the connection, so such a request may keep it open whatever
    // its method.
    const bool has_body = has_coding || (length && *length > 0);
    if (has_body && !library_reads_body(request.method)) {
        // The body would be read as a request of its own: answer this one and close.
        kept += "Connection: close\r\n";
    } else {
        for (std::string_view line : connection_lines) {
            kept += line;
            kept += kCrlf;
        }
    }
    // With two or more Range lines none is handed on, and the same goes for one that
    // canonical_range turns into an empty text.
    if (ranges == 1) {
        const std::string range = canonical_range(range_value);
        if (!range.empty()) kept += "Range: " + range + "\r\n";
    }
    // The added CRLF is the empty line that ends the head; status is still 0 here.
    verdict.head = kept + "\r\n";
    return verdict;
}
