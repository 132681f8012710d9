#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "body_faults.h"

namespace httplib {
struct Request;
struct Response;
}

// Fills `out` with the `length` bytes of the body that start at `offset`.
using ByteSource = std::function<bool(size_t offset, char* out, size_t length)>;

// Answers with a body of `length` bytes read from `source` on demand, so that a
// large file is never held whole. Range requests get 206 with Content-Range, or
// a multipart body for several ranges. `faults` make the body
// misbehave (test downloads only); `stopping` ends a stall when the server stops.
void stream_body(const httplib::Request& request, httplib::Response& response, size_t length,
                 const std::string& content_type, ByteSource source, const BodyFaults& faults,
                 const std::atomic<bool>& stopping);
