#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace platform {

// The social network's SDK: sign-in, Graph queries and its two dialogs.
// Every result arrives later, on the main thread, through its callback.
class SocialSdk {
public:
    enum class ShareDialogMode { Automatic, Feed };
    enum class HttpMethod { Get, Post };

    struct LoginResult {
        std::string error;  // empty unless it failed
        bool cancelled = false;
        // The access token, on success.
        std::string user_id;
        std::string token;
        // No browser could show the page (with an error beside it).
        bool no_browser = false;
        // The answer that came back was refused (not this sign-in's, or the
        // network's refusal): the user should be told, unlike a cancel.
        bool refused = false;
    };
    struct GraphResult {
        std::string error;
        bool cancelled = false;
        Json answer = Json::object();  // the answer's members
    };
    struct ShareResult {
        std::string error;
        bool cancelled = false;
        bool no_browser = false;
    };
    struct AppRequestResult {
        std::string error;
        bool cancelled = false;
        bool no_browser = false;
    };

    struct ShareLink {
        std::string link;
        std::string title;
        std::string description;
        std::string picture;  // empty: none
    };
    // Only what the app sends; it names no recipients, filters, exclusions
    // or maximum, so the dialog lets the user pick freely.
    struct AppRequest {
        std::string message;
        std::string title;
        std::string data;
    };

    virtual ~SocialSdk() = default;

    virtual bool initialized() = 0;
    // on_init_complete once the SDK is ready; on_hide_unity(shown) when the
    // SDK hides the app behind its own view or shows it again.
    virtual void init(std::function<void()> on_init_complete, std::function<void(bool shown)> on_hide_unity) = 0;
    // Reports the app's launch to the network.
    virtual void activate_app() = 0;
    virtual void set_share_dialog_mode(ShareDialogMode mode) = 0;

    virtual bool logged_in() = 0;
    virtual void log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                              std::function<void(const LoginResult&)> on_result) = 0;
    // Where signing in takes the app's page to the network's and back (the
    // browser's redirect in the same tab), the run that comes back starts
    // with the answer waiting: this names the screen the sign-in began on,
    // and is empty otherwise. The next log_in_with_read_permissions takes
    // that answer instead of leaving again.
    virtual std::string sign_in_returned_to() { return {}; }
    // Forgets the logged-in user at once.
    virtual void log_out() = 0;

    // `query` is a Graph path with its query ("me?fields=a,b").
    virtual void graph_request(const std::string& query, HttpMethod method,
                               std::function<void(const GraphResult&)> on_result) = 0;
    virtual void share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) = 0;
    virtual void app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) = 0;
    // Gives up the sign-in or dialog waiting for its page, which then ends
    // as cancelled. A backend whose dialogs never wait has nothing to do.
    virtual void cancel_dialog() {}
};

}  // namespace platform
