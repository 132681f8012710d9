/*
 * Ends every sign-in attempt with one fixed message in both error fields, from a posted task, so
 * done does not run inside log_in().
 */
#include "platform/desktop/app/desktop_apple_sign_in.h"

#include "platform/engine/engine.h"

namespace platform {

void DesktopAppleSignIn::log_in(std::function<void(bool, const AppleSignInArgs&)> done) {
    engine_.post([done = std::move(done)] {
        AppleSignInArgs args;
        args.error = "Sign in with Apple is not available on this desktop";
        args.user_info.error = args.error;
        done(false, args);
    });
}

}  // namespace platform
