#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/social.h"

namespace platform::testing {

// Records every call, in order, as one line ("log_in public_profile,email",
// "graph GET me?fields=..."), and keeps each result callback until the test
// answers it. Answers run the callback at once, on the caller's thread.
class FakeSocialSdk : public SocialSdk {
public:
    bool initialized() override { return is_initialized; }
    void init(std::function<void()> on_init_complete, std::function<void(bool)> on_hide_unity) override;
    void activate_app() override { calls.push_back("activate_app"); }
    void set_share_dialog_mode(ShareDialogMode mode) override;
    bool logged_in() override { return is_logged_in; }
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const LoginResult&)> on_result) override;
    std::string sign_in_returned_to() override { return returned_to; }
    void log_out() override;
    void graph_request(const std::string& query, HttpMethod method,
                       std::function<void(const GraphResult&)> on_result) override;
    void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) override;
    void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) override;
    // Every pending sign-in and dialog ends as cancelled.
    void cancel_dialog() override;

    // Completes the pending init; false when there is none.
    bool finish_init();
    // A successful answer also logs the user in, as the real SDK would.
    bool answer_login(const LoginResult& result);
    // Answers the oldest pending query for `query`.
    bool answer_graph(const std::string& query, const GraphResult& result);
    bool answer_share(const ShareResult& result);
    bool answer_app_request(const AppRequestResult& result);

    std::size_t pending_graph() const { return graph_.size(); }

    // No browser can show a page: each sign-in and dialog ends at once,
    // in the next frame, with `no_browser` and an error.
    bool browser_fails = false;
    // This run came back from a sign-in that left the app on this screen;
    // the next log_in takes its answer (the test's) and clears it.
    std::string returned_to;
    bool is_initialized = false;
    bool is_logged_in = false;
    std::vector<std::string> calls;
    ShareLink last_share;
    AppRequest last_app_request;

private:
    std::function<void()> init_;
    std::deque<std::function<void(const LoginResult&)>> logins_;
    std::deque<std::pair<std::string, std::function<void(const GraphResult&)>>> graph_;
    std::deque<std::function<void(const ShareResult&)>> shares_;
    std::deque<std::function<void(const AppRequestResult&)>> app_requests_;
};

}  // namespace platform::testing
