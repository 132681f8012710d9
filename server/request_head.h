#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Limits on a request's head (request line and headers), checked before the
// HTTP library parses it.
struct HeadLimits {
    size_t max_bytes = 32 * 1024;
    size_t max_headers = 100;
    // The library matches the path against each route's pattern with a
    // backtracking matcher, whose stack grows with the path's length.
    size_t max_path = 2048;
    size_t max_body = SIZE_MAX;  // the largest Content-Length taken
};

// What to do with a complete head, "\r\n\r\n" included.
struct HeadVerdict {
    int status = 0;      // 0: go on with `head`; else refuse with this status and close
    std::string reason;  // why it was refused
    std::string head;    // the head to hand on, with its framing and Range in a form the library reads safely
};

// Checks the request line (method, target, HTTP/1.0 or 1.1) and every header
// line's form; counts the headers; wants exactly one Host on HTTP/1.1 (at most
// one on 1.0); refuses any framing that two readers could take differently
// (Content-Length with Transfer-Encoding, Content-Lengths that differ or are no
// number, a coding other than chunked). A Range is handed on merged, or dropped
// when it is in another unit, unparseable or too scattered: such a Range is
// ignored and the request answered whole. Every byte is looked at a bounded
// number of times, whatever the head holds.
HeadVerdict check_head(std::string_view head, const HeadLimits& limits);

// Finds where a head ends as its bytes arrive, each byte looked at once. Lines
// end in CRLF only: a bare LF or CR (which another reader could split
// differently) or a NUL makes the head malformed at once.
class HeadScanner {
public:
    enum class State { incomplete, complete, malformed };

    // Looks at the bytes of `bytes` past those already seen; `bytes` only grows
    // between calls.
    State scan(std::string_view bytes);
    // Just past the "\r\n\r\n" once complete.
    size_t end() const { return end_; }

private:
    size_t at_ = 0;          // the next byte to look at
    size_t line_start_ = 0;  // where the current line began
    size_t end_ = 0;
};
