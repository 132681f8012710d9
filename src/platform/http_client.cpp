/*
 * Carries one transfer from progress reports to a single end: the first finish() fixes the result
 * and later ones are ignored.
 */
#include "platform/http_client.h"

#include <algorithm>

namespace platform {

float HttpTransfer::progress() const {
    if (done_) return 1.0f;
    std::int64_t t = total();
    if (t <= 0) return 0.0f;
    return std::min(1.0f, float(double(received()) / double(t)));
}

void HttpTransfer::on_complete(std::function<void(HttpTransfer&)> f) {
    if (done_) {
        if (f) f(*this);
        return;
    }
    // Setting another callback before the end replaces this one.
    on_complete_ = std::move(f);
}

void HttpTransfer::cancel() {
    // The exchange lets only the first call reach the hook. This merely requests the end; done_
    // stays false until finish().
    if (done_ || cancelled_.exchange(true)) return;
    if (cancel_hook_) cancel_hook_();
}

void HttpTransfer::report_progress(std::uint64_t received, std::int64_t total) {
    received_.store(received, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
}

void HttpTransfer::finish(HttpResult result) {
    if (done_) return;
    result_ = std::move(result);
    done_ = true;
    // Moved out first: the callback may start other work on this transfer.
    auto f = std::move(on_complete_);
    on_complete_ = nullptr;
    if (f) f(*this);
}

}  // namespace platform
