#pragma once

#include "platform/apple_sign_in.h"

namespace platform {

class Engine;

// The desktop has no Sign in with Apple: every attempt ends, one frame
// later, as an error saying so.
class DesktopAppleSignIn : public AppleSignInService {
public:
    explicit DesktopAppleSignIn(Engine& engine) : engine_(engine) {}
    void log_in(std::function<void(bool, const AppleSignInArgs&)> done) override;

private:
    Engine& engine_;
};

}  // namespace platform
