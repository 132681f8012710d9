#pragma once

#include <cstdint>
#include <vector>

#include "platform/media_session.h"

namespace platform::testing {

// Keeps what the app published and lets a test send what the system's
// controls would.
class FakeMediaSession : public MediaSession {
public:
    void publish(const State& s) override { state = s; }
    void seeked(std::int64_t position_us) override { seeks.push_back(position_us); }
    void set_handler(Handler h) override { handler = std::move(h); }

    // As the controls would; false when nobody listens.
    bool send(Command command, std::int64_t position_us = 0, double volume = 0) {
        if (!handler) return false;
        handler({command, position_us, volume});
        return true;
    }

    State state;
    std::vector<std::int64_t> seeks;
    Handler handler;
};

}  // namespace platform::testing
