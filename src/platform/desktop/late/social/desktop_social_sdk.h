#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/app/program_launcher.h"
#include "platform/desktop/late/social/social_answers.h"
#include "platform/desktop/loader/social_config.h"
#include "platform/json.h"
#include "platform/social.h"

namespace platform {

class CredentialStore;
class Engine;
class HttpClient;
class HttpTransfer;
class LoopbackRedirect;

// The social network over HTTP, the way a desktop app signs in: OAuth 2.0
// with an authorization code and PKCE (S256) through the system browser and
// a loopback redirect, Graph queries with the bearer token, and the two
// dialogs in the browser coming back to the loopback address. The session
// (token, user, expiry) lives only in the credential store.
class DesktopSocialSdk : public SocialSdk {
public:
    DesktopSocialSdk(Engine& engine, HttpClient& http, CredentialStore& credentials, SocialConfig config);
    ~DesktopSocialSdk() override;

    bool initialized() override { return initialized_; }
    void init(std::function<void()> on_init_complete, std::function<void(bool)> on_hide_unity) override;
    void activate_app() override;
    void set_share_dialog_mode(ShareDialogMode mode) override { mode_ = mode; }
    bool logged_in() override;
    void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                      std::function<void(const LoginResult&)> on_result) override;
    void log_out() override;
    void graph_request(const std::string& query, HttpMethod method,
                       std::function<void(const GraphResult&)> on_result) override;
    void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) override;
    void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) override;
    void cancel_dialog() override;

    // The name of the session in the credential store.
    static constexpr const char* kSessionName = "SOCIAL_SESSION";

private:
    using Session = social_answers::Session;
    struct Dialog;

    void load_session();
    void store_session(const Session& s);
    // Opens the browser at `url` with the redirect and state added; the
    // result comes to `done` (error or the callback's parameters).
    using DialogDone = std::function<void(const std::shared_ptr<Dialog>& d, const std::string& error, bool cancelled,
                                          const Json& params)>;
    void run_dialog(std::string url, DialogDone done);
    void finish_dialog(const std::shared_ptr<Dialog>& d);
    void launch_browser(const std::string& url, const std::shared_ptr<Dialog>& d);
    // Ends `d` as cancelled and closes its address.
    void give_up(const std::shared_ptr<Dialog>& d);
    void exchange_code(const std::shared_ptr<Dialog>& d, const std::string& code, const std::string& verifier,
                       std::function<void(const LoginResult&)> on_result);
    void post_later(std::function<void()> f);

    Engine& engine_;
    HttpClient& http_;
    CredentialStore& credentials_;
    SocialConfig config_;
    ProgramLauncher launcher_;
    bool initialized_ = false;
    ShareDialogMode mode_ = ShareDialogMode::Automatic;
    std::optional<Session> session_;
    // One page in the browser at a time: a new attempt gives up the one
    // before it.
    std::shared_ptr<Dialog> dialog_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// "a=1&b=x%20y": the pairs percent-encoded as a form or a query wants them.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace platform
