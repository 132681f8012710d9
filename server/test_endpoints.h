#pragma once

#include <cstddef>
#include <cstdint>

namespace httplib {
class Server;
}
struct ServerContext;

// Routes under /test/ for the client's tests, served only with --test-endpoints:
//   /test/media/<file>.mp3   a media file, misbehaving as its query asks (BodyFaults)
//   /test/big?mb=N           N MiB of big_byte(i), with the same faults;
//                            with mp3=1, N MiB of silent MP3 frames instead
//   /test/status/<code>      answers with that status
//   /test/echo               any method: the request back as JSON
//   /test/registrations      the registrations and logouts recorded so far
void add_test_routes(httplib::Server& server, ServerContext& context);

// Byte i of /test/big; deterministic so that a client can check what it received.
inline uint8_t big_byte(uint64_t i) {
    return static_cast<uint8_t>((i * 131 + i / 4096) & 0xff);
}

// Byte i of /test/big?mp3=1: one silent MPEG-1 layer III frame (128 kbit/s,
// 48 kHz, mono, 384 bytes) after another.
inline uint8_t silent_mp3_byte(uint64_t i) {
    static constexpr uint8_t header[4] = {0xff, 0xfb, 0x94, 0xc4};
    const uint64_t k = i % 384;
    return k < 4 ? header[k] : 0;
}
