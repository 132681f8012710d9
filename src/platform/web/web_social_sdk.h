#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/social.h"

namespace platform {

class Engine;

// The social network in the browser. Sign-in is OAuth 2.0's authorization
// code with PKCE in a window of its own, whose redirect page (oauth.html,
// beside the app) hands the code back to this page, which checks its state
// and trades it for the token; the token stays in the page's memory. Graph
// queries go with it through fetch; the two dialogs go through the Web Share
// API (the system's share sheet on a phone).
class WebSocialSdk : public SocialSdk {
public:
    explicit WebSocialSdk(Engine& engine);
    ~WebSocialSdk() override;

    bool initialized() override { return initialized_; }
    void init(std::function<void()> on_init_complete, std::function<void(bool shown)> on_hide_unity) override;
    void activate_app() override {}
    void set_share_dialog_mode(ShareDialogMode) override {}
    bool logged_in() override { return !token_.empty(); }
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const LoginResult&)> on_result) override;
    void log_out() override { token_.clear(); }
    void graph_request(const std::string& query, HttpMethod method,
                       std::function<void(const GraphResult&)> on_result) override;
    void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) override;
    void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) override;

    // The network's address (scheme and host).
    void set_base_url(std::string url) { base_url_ = std::move(url); }

    // From the page: the share sheet with this id closed; a sign-in ended;
    // a Graph query was answered.
    void share_done(int id, const std::string& error, bool cancelled);
    void sign_in_done(int id, const std::string& error, bool cancelled, const std::string& user_id,
                      const std::string& token);
    void graph_done(int id, const std::string& error, const std::string& body);

private:
    int share(const std::string& title, const std::string& text, const std::string& url,
              std::function<void(const std::string& error, bool cancelled)> done);

    Engine& engine_;
    bool initialized_ = false;
    int next_id_ = 1;
    std::map<int, std::function<void(const std::string&, bool)>> shares_;
    std::map<int, std::function<void(const LoginResult&)>> sign_ins_;
    std::map<int, std::function<void(const GraphResult&)>> graphs_;
    std::string base_url_;
    std::string token_;
};

}  // namespace platform
