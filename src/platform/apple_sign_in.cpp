/*
 * Passes a sign-in attempt to the platform service and raises on_login or on_error with its
 * outcome.
 */
#include "platform/apple_sign_in.h"

#include "platform/services.h"

namespace platform {

void AppleSignIn::log_in() {
    auto raise = [this, w = watch()](bool ok, const AppleSignInArgs& args) {
        // The service may answer after this component is destroyed; the watch is checked before
        // any member is touched.
        if (!w.alive()) return;
        auto& event = ok ? on_login : on_error;
        if (event) event(args);
    };
    if (AppleSignInService* s = services().apple_sign_in) {
        s->log_in(raise);
        return;
    }
    AppleSignInArgs args;
    args.error = "Sign in with Apple is not available";
    raise(false, args);
}

}  // namespace platform
