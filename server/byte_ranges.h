#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "streamed_body.h"

// How a body of `length` bytes goes out for the ranges a request asked for
// (first, last; -1 for an open end, as the HTTP library parses them).
struct BodyPlan {
    int status = 200;
    size_t length = 0;  // bytes on the wire
    std::string content_type;
    std::string content_range;  // for a single range
    ByteSource source;          // reads the bytes on the wire, at their wire offsets
};

// Overlapping and adjacent ranges merge; ranges past the end are clamped or
// dropped. Returns nothing when none of them fits the body (416). Too many
// ranges after merging, which only a hostile client asks for, get the whole body.
std::optional<BodyPlan> plan_body(const std::vector<std::pair<ssize_t, ssize_t>>& asked, size_t length,
                                  const std::string& content_type, ByteSource source);

// Whether a request to `path` with `method` may be answered with a part of the
// body: GET on the media files (and the test downloads) only.
bool honours_ranges(const std::string& method, const std::string& path);
