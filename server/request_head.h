#pragma once

#include <cstddef>
#include <string>

// Limits on a request's head (request line and headers), checked before the
// HTTP library parses it.
struct HeadLimits {
    size_t max_bytes = 32 * 1024;
    size_t max_headers = 100;
};

// What to do with a complete head, "\r\n\r\n" included.
struct HeadVerdict {
    int status = 0;           // 0: go on with `head`; else refuse with this status
    std::string reason;       // why it was refused
    std::string head;         // the head to hand on, with a Range that means nothing dropped
};

// Counts the headers, wants exactly one Host on HTTP/1.1 (at most one on 1.0),
// and drops a Range header in another unit or unparseable: such a Range is
// ignored, the request is answered whole.
HeadVerdict check_head(const std::string& head, const HeadLimits& limits);

// Where the head in `bytes` ends (just past "\r\n\r\n"), or 0 while it is incomplete.
size_t head_end(const std::string& bytes);
