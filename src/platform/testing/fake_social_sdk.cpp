/*
 * Stands in for a social SDK by logging each request and parking its callback until a test answers
 * it. Sign-ins, shares and app requests wait in separate queues answered oldest first, while graph
 * queries are matched by their text. With browser_fails set, sign-ins and dialogs skip the queues
 * and post an error through the engine instead, so the callback does not run inside the request
 * itself.
 */
#include "platform/testing/fake_social_sdk.h"

#include "platform/engine/engine.h"
#include "platform/services.h"

namespace platform::testing {

namespace {

// Takes the callback off the queue before running it, so the callback may queue a new request of
// the same kind. An empty callback still counts as answered; false means nothing was pending.
template <class Queue, class Result>
bool answer_front(Queue& queue, const Result& result) {
    if (queue.empty()) return false;
    auto f = std::move(queue.front());
    queue.pop_front();
    if (f) f(result);
    return true;
}

constexpr const char* kNoBrowser = "no browser could show the page";

}  // namespace

void FakeSocialSdk::init(std::function<void()> on_init_complete, std::function<void(bool)>) {
    calls.push_back("init");
    init_ = std::move(on_init_complete);
}

void FakeSocialSdk::set_share_dialog_mode(ShareDialogMode mode) {
    calls.push_back(mode == ShareDialogMode::Feed ? "share_dialog_mode feed" : "share_dialog_mode automatic");
}

void FakeSocialSdk::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                 std::function<void(const LoginResult&)> on_result) {
    std::string line = "log_in";
    // A space before the first permission and commas after it: "public_profile" and "email" give
    // "log_in public_profile,email".
    for (std::size_t i = 0; i < permissions.size(); ++i) line += (i ? "," : " ") + permissions[i];
    calls.push_back(line);
    returned_to.clear();
    if (browser_fails) {
        engine().post([on_result] { on_result({kNoBrowser, false, "", "", true}); });
        return;
    }
    logins_.push_back(std::move(on_result));
}

void FakeSocialSdk::log_out() {
    calls.push_back("log_out");
    is_logged_in = false;
}

void FakeSocialSdk::graph_request(const std::string& query, HttpMethod method,
                                  std::function<void(const GraphResult&)> on_result) {
    calls.push_back(std::string("graph ") + (method == HttpMethod::Get ? "GET " : "POST ") + query);
    // The query text is kept beside the callback as the key answer_graph() looks for.
    graph_.emplace_back(query, std::move(on_result));
}

void FakeSocialSdk::share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) {
    calls.push_back("share_link " + link.link);
    last_share = link;
    if (browser_fails) {
        engine().post([on_result] { on_result({kNoBrowser, false, true}); });
        return;
    }
    shares_.push_back(std::move(on_result));
}

void FakeSocialSdk::app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) {
    calls.push_back("app_request");
    last_app_request = request;
    if (browser_fails) {
        engine().post([on_result] { on_result({kNoBrowser, false, true}); });
        return;
    }
    app_requests_.push_back(std::move(on_result));
}

void FakeSocialSdk::cancel_dialog() {
    calls.push_back("cancel_dialog");
    // Each loop runs until its queue is empty, so a sign-in started by a cancelled sign-in's
    // callback is cancelled too. One started from a share's callback stays pending, as the sign-in
    // loop is already over. Graph queries are left alone.
    while (answer_front(logins_, LoginResult{"", true, "", ""})) {
    }
    while (answer_front(shares_, ShareResult{"", true})) {
    }
    while (answer_front(app_requests_, AppRequestResult{"", true})) {
    }
}

bool FakeSocialSdk::finish_init() {
    if (!init_) return false;
    // Set before the callback runs, so initialized() is already true inside it.
    is_initialized = true;
    auto f = std::move(init_);
    // Emptied before the call, so a second finish_init() returns false and an init() made by the
    // callback is not wiped.
    init_ = nullptr;
    f();
    return true;
}

bool FakeSocialSdk::answer_login(const LoginResult& result) {
    if (logins_.empty()) return false;
    // Done before the callback, which may ask logged_in(). A failed or cancelled answer leaves the
    // flag as it was.
    if (result.error.empty() && !result.cancelled) is_logged_in = true;
    return answer_front(logins_, result);
}

bool FakeSocialSdk::answer_graph(const std::string& query, const GraphResult& result) {
    for (auto it = graph_.begin(); it != graph_.end(); ++it) {
        // Other queries are skipped, so answers may come in a different order from the requests;
        // equal queries go oldest first.
        if (it->first != query) continue;
        auto f = std::move(it->second);
        // Erased before the call, because a callback that sends another graph request would
        // invalidate the iterator.
        graph_.erase(it);
        if (f) f(result);
        return true;
    }
    return false;
}

bool FakeSocialSdk::answer_share(const ShareResult& result) { return answer_front(shares_, result); }

bool FakeSocialSdk::answer_app_request(const AppRequestResult& result) { return answer_front(app_requests_, result); }

}  // namespace platform::testing
