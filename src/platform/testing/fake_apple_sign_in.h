/*
 * Queues sign-in callbacks, which a test then answers one at a time, oldest first.
 */
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/apple_sign_in.h"

namespace platform::testing {

// Keeps each attempt until the test answers it.
class FakeAppleSignIn : public AppleSignInService {
public:
    void log_in(std::function<void(bool, const AppleSignInArgs&)> done) override { pending.push_back(std::move(done)); }
    bool answer(bool ok, const AppleSignInArgs& args) {
        if (pending.empty()) return false;
        // Taken off the queue before it runs, so a callback that starts another log_in cannot
        // disturb the erase.
        auto f = std::move(pending.front());
        pending.erase(pending.begin());
        f(ok, args);
        return true;
    }
    std::vector<std::function<void(bool, const AppleSignInArgs&)>> pending;
};

}  // namespace platform::testing
