#pragma once

#include <functional>
#include <memory>

#include "platform/desktop/loader/social_config.h"
#include "platform/social.h"

namespace platform {

class CredentialStore;
class Engine;
class HttpClient;
class LateModule;

// The social network of the late module. The splash screen starts the SDK
// in the first frame, before the module is in: that start waits, and goes
// through once module_loaded() says the module is there (or at the first
// call that needs the network, which loads it on the spot). Without the
// module every attempt fails with an error result. Main thread.
class LateSocialSdk : public SocialSdk {
public:
    LateSocialSdk(LateModule& module, Engine& engine, HttpClient& http, CredentialStore& credentials,
                  SocialConfig config);
    ~LateSocialSdk() override;
    LateSocialSdk(const LateSocialSdk&) = delete;
    LateSocialSdk& operator=(const LateSocialSdk&) = delete;

    void module_loaded();

    bool initialized() override;
    void init(std::function<void()> on_init_complete, std::function<void(bool)> on_hide_unity) override;
    void activate_app() override;
    void set_share_dialog_mode(ShareDialogMode mode) override;
    bool logged_in() override;
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const LoginResult&)> on_result) override;
    void log_out() override;
    void graph_request(const std::string& query, HttpMethod method,
                       std::function<void(const GraphResult&)> on_result) override;
    void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) override;
    void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) override;
    void cancel_dialog() override;

private:
    SocialSdk* sdk();
    void fail_later(std::function<void()> f);

    LateModule& module_;
    Engine& engine_;
    HttpClient& http_;
    CredentialStore& credentials_;
    SocialConfig config_;
    std::unique_ptr<SocialSdk> sdk_;
    bool unavailable_ = false;
    bool init_waiting_ = false;
    std::function<void()> on_init_complete_;
    std::function<void(bool)> on_hide_unity_;
};

}  // namespace platform
