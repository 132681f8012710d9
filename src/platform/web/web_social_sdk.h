#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/social.h"

namespace platform {

class Engine;

// The social network in the browser. Sign-in is OAuth 2.0's authorization
// code with PKCE and a state, by redirect in the same tab: the page keeps the
// verifier, the state and the screen in its sessionStorage, writes the data
// folder back and goes to the network's consent page, which comes back to
// the app's page with the code and the state. That new run takes them out of
// the address bar at start; the screen the sign-in began on asks again
// (sign_in_returned_to), and the answer's state is checked and its code
// traded for the token, which stays in the page's memory. Graph queries go
// with it through fetch. The two dialogs go through the Web Share API (the
// system's share sheet on a phone), or without it to the network's own
// page in a window of its own, whose redirect page (oauth.html, beside the
// app) hands the answer back to this page.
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
    std::string sign_in_returned_to() override { return returned_to_; }
    void log_out() override { token_.clear(); }
    void graph_request(const std::string& query, HttpMethod method,
                       std::function<void(const GraphResult&)> on_result) override;
    void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) override;
    void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) override;
    // A sign-in that has not left the page yet stays; it ends as cancelled.
    void cancel_dialog() override;

    // The network's address (scheme and host).
    void set_base_url(std::string url) { base_url_ = std::move(url); }

    // From the page: a share or invitation ended; the consent page's address
    // is ready; a sign-in ended; a Graph query was answered.
    void share_done(int id, const std::string& error, bool cancelled, bool no_browser);
    void sign_in_ready(int id, const std::string& url);
    void sign_in_done(int id, const LoginResult& result);
    void graph_done(int id, const std::string& error, const std::string& body);

private:
    void share(const std::string& title, const std::string& text, const std::string& url, const std::string& dialog,
               const std::string& dialog_params,
               std::function<void(const std::string& error, bool cancelled, bool no_browser)> done);

    Engine& engine_;
    bool initialized_ = false;
    int next_id_ = 1;
    std::map<int, std::function<void(const std::string&, bool, bool)>> shares_;
    std::map<int, std::function<void(const LoginResult&)>> sign_ins_;
    std::map<int, std::function<void(const GraphResult&)>> graphs_;
    std::string base_url_;
    std::string token_;
    // The screen a sign-in that came back with this run began on, until
    // a sign-in takes its answer.
    std::string returned_to_;
    // The sign-in about to leave the page, while it may still be given up.
    int leaving_ = 0;
};

}  // namespace platform
