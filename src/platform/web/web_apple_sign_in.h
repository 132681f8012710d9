#pragma once

#include "platform/apple_sign_in.h"

namespace platform {

class Engine;

// The browser build has no Sign in with Apple yet: every attempt ends, one
// frame later, as an error saying so.
class WebAppleSignIn : public AppleSignInService {
public:
    explicit WebAppleSignIn(Engine& engine) : engine_(engine) {}
    void log_in(std::function<void(bool, const AppleSignInArgs&)> done) override;

private:
    Engine& engine_;
};

}  // namespace platform
