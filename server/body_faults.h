#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

// Ways a test download may misbehave, asked for in its query:
//   stall=S     send the headers, then nothing for S seconds (1..600) before the body
//   truncate=N  declare the full length but close the connection after N body bytes
//   reset=1     reset the connection (TCP RST) halfway through the body
//   rate=K      send at most K KiB per second, so progress spans many frames
//   trickle=B   send at most B bytes per second (1..1023), a download that crawls
//   etag=1      a strong ETag on the answer, and If-Range honoured with it
//   cut=N       like truncate, but only for a request without a Range: a client
//               that resumes gets the rest whole
//   norange=1   Range is ignored: every answer is the whole body
struct BodyFaults {
    int stall_seconds = 0;
    std::optional<size_t> truncate_after;
    bool reset = false;
    size_t bytes_per_second = 0;
    bool etag = false;
    std::optional<size_t> cut_after;
    bool ignore_range = false;

    bool any() const {
        return stall_seconds > 0 || truncate_after || reset || bytes_per_second > 0 || etag || cut_after ||
               ignore_range;
    }

    // Returns nothing and a reason in `error` when a knob has a bad value.
    static std::optional<BodyFaults> from_query(const httplib::Request& request, std::string& error);
};
