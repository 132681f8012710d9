/*
 * Forwards social network calls to an SDK that the late module makes on demand. Calls that need
 * the network go through sdk(), which makes the object once, remembers a failure and passes on a
 * start that init() had put aside; initialized(), init() and cancel_dialog() look at sdk_ directly
 * and so load nothing. When no SDK can be had, requests with a result callback get an error posted
 * through the engine, and the other calls through sdk() do nothing or answer false.
 */
#include "platform/desktop/loader/late_social_sdk.h"

#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/loader/late_module.h"
#include "platform/engine/engine.h"

namespace platform {

LateSocialSdk::LateSocialSdk(LateModule& module, Engine& engine, HttpClient& http, CredentialStore& credentials,
                             SocialConfig config)
    : module_(module), engine_(engine), http_(http), credentials_(credentials), config_(std::move(config)) {}

LateSocialSdk::~LateSocialSdk() = default;

SocialSdk* LateSocialSdk::sdk() {
    // unavailable_ makes a failure final; without it each call would ask make_social() again.
    if (!sdk_ && !unavailable_) {
        if (LateBackends* b = module_.backends()) sdk_ = b->make_social(engine_, http_, credentials_, config_);
        unavailable_ = !sdk_;
        // A start asked for before the module came in goes through now.
        if (sdk_ && init_waiting_) {
            // Cleared before the call, with sdk_ already set, so a callback that comes back into
            // this class from inside init() goes straight to the SDK and does not start it twice.
            init_waiting_ = false;
            sdk_->init(std::move(on_init_complete_), std::move(on_hide_unity_));
        }
    }
    return sdk_.get();
}

void LateSocialSdk::module_loaded() {
    // With no start waiting, the SDK is left to the first call that needs it.
    if (init_waiting_) sdk();
}

void LateSocialSdk::fail_later(std::function<void()> f) { engine_.post(std::move(f)); }

// Does not go through sdk(), so it can be polled while the module loads without waiting for it.
bool LateSocialSdk::initialized() { return sdk_ && sdk_->initialized(); }

void LateSocialSdk::init(std::function<void()> on_init_complete, std::function<void(bool)> on_hide_unity) {
    if (sdk_) return sdk_->init(std::move(on_init_complete), std::move(on_hide_unity));
    // Not now: this is the first frame, which must not wait for the module.
    init_waiting_ = true;
    // A second init() before the SDK exists replaces the callbacks of the first.
    on_init_complete_ = std::move(on_init_complete);
    on_hide_unity_ = std::move(on_hide_unity);
}

void LateSocialSdk::activate_app() {
    if (SocialSdk* s = sdk()) s->activate_app();
}

void LateSocialSdk::set_share_dialog_mode(ShareDialogMode mode) {
    if (SocialSdk* s = sdk()) s->set_share_dialog_mode(mode);
}

bool LateSocialSdk::logged_in() {
    SocialSdk* s = sdk();
    return s && s->logged_in();
}

void LateSocialSdk::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                 std::function<void(const LoginResult&)> on_result) {
    if (SocialSdk* s = sdk()) return s->log_in_with_read_permissions(permissions, std::move(on_result));
    // The callback is captured by copy, as the parameter does not outlive this call. It still
    // holds its target here: the line above returns whenever it moves it away.
    fail_later([on_result] { on_result({"the social network is not available", false, "", ""}); });
}

void LateSocialSdk::log_out() {
    if (SocialSdk* s = sdk()) s->log_out();
}

void LateSocialSdk::graph_request(const std::string& query, HttpMethod method,
                                  std::function<void(const GraphResult&)> on_result) {
    if (SocialSdk* s = sdk()) return s->graph_request(query, method, std::move(on_result));
    fail_later([on_result] { on_result({"the social network is not available", false, Json::object()}); });
}

void LateSocialSdk::share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) {
    if (SocialSdk* s = sdk()) return s->share_link(link, std::move(on_result));
    fail_later([on_result] { on_result({"the social network is not available", false}); });
}

void LateSocialSdk::app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) {
    if (SocialSdk* s = sdk()) return s->app_request(request, std::move(on_result));
    fail_later([on_result] { on_result({"the social network is not available", false}); });
}

void LateSocialSdk::cancel_dialog() {
    // Without an SDK no dialog can be open, so there is no reason to make one.
    if (sdk_) sdk_->cancel_dialog();
}

}  // namespace platform
