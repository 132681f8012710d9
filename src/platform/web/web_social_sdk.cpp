#include "platform/web/web_social_sdk.h"

#include <emscripten.h>

#include "platform/engine/engine.h"

namespace {

platform::WebSocialSdk* the_sdk = nullptr;

constexpr const char* kNoSignIn = "signing in to the social network is not available in the browser yet";

EM_JS(void, web_share, (int id, const char* title, const char* text, const char* url), {
    var data = {title: UTF8ToString(title), text: UTF8ToString(text)};
    var u = UTF8ToString(url);
    if (u) data.url = u;
    var done = function(error, cancelled) {
        var size = lengthBytesUTF8(error) + 1;
        var p = _malloc(size);
        stringToUTF8(error, p, size);
        _velunora_web_share_done(id, p, cancelled ? 1 : 0);
        _free(p);
    };
    if (!navigator.share) {
        done('this browser cannot share', false);
        return;
    }
    navigator.share(data).then(function() { done("", false); }, function(e) {
        if (e && e.name === 'AbortError') done("", true);
        else done(String(e), false);
    });
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_share_done(int id, const char* error, int cancelled) {
    if (the_sdk) the_sdk->share_done(id, error ? error : "", cancelled != 0);
}

namespace platform {

WebSocialSdk::WebSocialSdk(Engine& engine) : engine_(engine) { the_sdk = this; }

WebSocialSdk::~WebSocialSdk() {
    if (the_sdk == this) the_sdk = nullptr;
}

void WebSocialSdk::init(std::function<void()> on_init_complete, std::function<void(bool)>) {
    engine_.post([this, done = std::move(on_init_complete)] {
        initialized_ = true;
        if (done) done();
    });
}

void WebSocialSdk::log_in_with_read_permissions(const std::vector<std::string>&,
                                                std::function<void(const LoginResult&)> on_result) {
    engine_.post([done = std::move(on_result)] {
        LoginResult r;
        r.error = kNoSignIn;
        if (done) done(r);
    });
}

void WebSocialSdk::graph_request(const std::string&, HttpMethod, std::function<void(const GraphResult&)> on_result) {
    engine_.post([done = std::move(on_result)] {
        GraphResult r;
        r.error = kNoSignIn;
        if (done) done(r);
    });
}

int WebSocialSdk::share(const std::string& title, const std::string& text, const std::string& url,
                        std::function<void(const std::string&, bool)> done) {
    int id = next_id_++;
    shares_[id] = std::move(done);
    web_share(id, title.c_str(), text.c_str(), url.c_str());
    return id;
}

void WebSocialSdk::share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) {
    share(link.title, link.description, link.link, [done = std::move(on_result)](const std::string& error, bool cancelled) {
        if (done) done(ShareResult{error, cancelled});
    });
}

void WebSocialSdk::app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) {
    share(request.title, request.message, "", [done = std::move(on_result)](const std::string& error, bool cancelled) {
        if (done) done(AppRequestResult{error, cancelled});
    });
}

void WebSocialSdk::share_done(int id, const std::string& error, bool cancelled) {
    auto it = shares_.find(id);
    if (it == shares_.end()) return;
    auto done = std::move(it->second);
    shares_.erase(it);
    // On the frame, as every answer of the platform arrives.
    engine_.post([done = std::move(done), error, cancelled] { done(error, cancelled); });
}

}  // namespace platform
