#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

// At most `limit` requests of one peer in any `window`, as a bucket per peer
// that refills `limit` tokens over the window. Peers idle for a whole window
// are forgotten, so a crowd of addresses cannot fill the memory instead.
class PeerRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    PeerRateLimit(int limit, std::chrono::seconds window);

    // Zero when `peer` may go on now (the request is counted), else the whole
    // seconds until it may.
    int wait_seconds(const std::string& peer, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point at;
    };
    void forget_idle(Clock::time_point now);

    double limit_;
    std::chrono::duration<double> window_;
    std::mutex mutex_;
    std::map<std::string, Bucket> peers_;
};
