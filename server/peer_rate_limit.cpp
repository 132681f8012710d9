/*
 * Limits how often each peer may go on, with one token bucket per peer and one mutex around them
 * all. A call first refills the bucket for the time passed, then either spends a token or works
 * out the wait.
 */
#include "peer_rate_limit.h"

#include <algorithm>
#include <cmath>

namespace {

// Idle peers are swept only once this many are known: a sweep walks them all.
constexpr size_t kSweepAbove = 4096;

}  // namespace

// Both values are raised to at least 1, which keeps the refill rate above zero; wait_seconds()
// divides by it.
PeerRateLimit::PeerRateLimit(int limit, std::chrono::seconds window)
    : limit_(std::max(1, limit)), window_(std::max<std::chrono::seconds>(window, std::chrono::seconds(1))) {}

int PeerRateLimit::wait_seconds(const std::string& peer, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (peers_.size() > kSweepAbove) forget_idle(now);
    const double per_second = limit_ / window_.count();
    // A new peer starts with a full bucket; for a known one try_emplace changes nothing, and the
    // refill below applies.
    auto [it, fresh] = peers_.try_emplace(peer, Bucket{limit_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.at).count();
        bucket.tokens = std::min(limit_, bucket.tokens + elapsed * per_second);
        bucket.at = now;
    }
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // With a limit of 20 in 60 seconds the rate is 1/3 token per second, so a bucket at 0.5 waits
    // 1.5 seconds, rounded up to 2. A refusal spends nothing.
    return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) / per_second)));
}

void PeerRateLimit::forget_idle(Clock::time_point now) {
    // After a whole window the bucket would be full again, so forgetting the peer does not change
    // its next answer.
    std::erase_if(peers_, [&](const auto& entry) { return now - entry.second.at >= window_; });
}
