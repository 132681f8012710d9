/*
 * Answers a sign-in request with a failure, posted to the engine and not called at once, with the
 * same text in both error fields.
 */
#include "platform/web/web_apple_sign_in.h"

#include "platform/engine/engine.h"

namespace platform {

void WebAppleSignIn::log_in(std::function<void(bool, const AppleSignInArgs&)> done) {
    engine_.post([done = std::move(done)] {
        AppleSignInArgs args;
        args.error = "Sign in with Apple is not available in the browser";
        args.user_info.error = args.error;
        done(false, args);
    });
}

}  // namespace platform
