#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/social.h"

namespace platform {

class Engine;

// The social network in the browser. Its two dialogs go through the Web
// Share API (the system's share sheet on a phone); sign-in is not there yet
// and ends as an error, as do Graph queries, which need a session.
class WebSocialSdk : public SocialSdk {
public:
    explicit WebSocialSdk(Engine& engine);
    ~WebSocialSdk() override;

    bool initialized() override { return initialized_; }
    void init(std::function<void()> on_init_complete, std::function<void(bool shown)> on_hide_unity) override;
    void activate_app() override {}
    void set_share_dialog_mode(ShareDialogMode) override {}
    bool logged_in() override { return false; }
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const LoginResult&)> on_result) override;
    void log_out() override {}
    void graph_request(const std::string& query, HttpMethod method,
                       std::function<void(const GraphResult&)> on_result) override;
    void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) override;
    void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) override;

    // From the page: the share sheet with this id closed.
    void share_done(int id, const std::string& error, bool cancelled);

private:
    int share(const std::string& title, const std::string& text, const std::string& url,
              std::function<void(const std::string& error, bool cancelled)> done);

    Engine& engine_;
    bool initialized_ = false;
    int next_id_ = 1;
    std::map<int, std::function<void(const std::string&, bool)>> shares_;
};

}  // namespace platform
