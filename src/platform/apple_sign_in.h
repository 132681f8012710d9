#pragma once

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace platform {

// What a Sign in with Apple attempt tells, on success and on error.
struct AppleSignInArgs {
    enum class CredentialState { Revoked, Authorized, NotFound, Transferred };
    enum class RealUserStatus { Unsupported, Unknown, LikelyReal };
    struct UserInfo {
        std::string user_id;
        std::string email;
        std::string display_name;
        std::string identity_token;
        std::string error;
        RealUserStatus user_detection_status = RealUserStatus::Unsupported;
    };
    CredentialState credential_state = CredentialState::NotFound;
    UserInfo user_info;
    std::string error;
};

// The platform's sign-in service; its answer arrives later, on the main thread.
class AppleSignInService {
public:
    virtual ~AppleSignInService() = default;
    virtual void log_in(std::function<void(bool ok, const AppleSignInArgs& args)> done) = 0;
};

// The plug-in as a screen sees it: a component that asks the service and
// raises one of its two events. An answer after the component is gone is
// dropped; without a service the attempt ends as an error.
class AppleSignIn : public Component {
public:
    std::function<void(const AppleSignInArgs&)> on_login;
    std::function<void(const AppleSignInArgs&)> on_error;

    void log_in();
};

}  // namespace platform
