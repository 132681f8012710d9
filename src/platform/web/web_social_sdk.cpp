#include "platform/web/web_social_sdk.h"

#include <emscripten.h>

#include "platform/engine/engine.h"
#include "platform/json.h"

namespace {

platform::WebSocialSdk* the_sdk = nullptr;

constexpr const char* kNotSignedIn = "not signed in to the social network";
// The app's identifier with the network.
constexpr const char* kClientId = "velunora";

// clang-format off
// The code's window opens at once (a browser lets a page open one only
// shortly after a touch), and goes to the consent page once the challenge is
// made. Only a message from this page's origin naming the state sent is
// taken; the window closed without one is a cancel.
EM_JS(void, web_sign_in, (int id, const char* base, const char* client, const char* scope), {
    var baseUrl = UTF8ToString(base), clientId = UTF8ToString(client), scopeText = UTF8ToString(scope);
    var settled = false, answered = false, timer = 0;
    function text(s) {
        var size = lengthBytesUTF8(s) + 1, p = _malloc(size);
        stringToUTF8(s, p, size);
        return p;
    }
    function finish(error, cancelled, user, token) {
        if (settled) return;
        settled = true;
        clearInterval(timer);
        window.removeEventListener("message", onMessage);
        var e = text(error), u = text(user), t = text(token);
        _velunora_web_sign_in_done(id, e, cancelled ? 1 : 0, u, t);
        _free(e); _free(u); _free(t);
    }
    function b64url(bytes) {
        var s = "";
        for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
        return btoa(s).split("+").join("-").split("/").join("_").split("=").join("");
    }
    function random(n) { var b = new Uint8Array(n); crypto.getRandomValues(b); return b64url(b); }
    var verifier = random(32), state = random(16);
    var redirect = new URL("oauth.html", location.href).href.split("?")[0];
    function onMessage(e) {
        if (e.origin !== location.origin || !e.data || e.data.velunoraSignIn !== state) return;
        answered = true;
        clearInterval(timer);
        window.removeEventListener("message", onMessage);
        var answer = new URLSearchParams(e.data.query || "");
        if (answer.get("error")) {
            finish(answer.get("error") === "access_denied" ? "" : answer.get("error"), answer.get("error") === "access_denied", "", "");
            return;
        }
        var code = answer.get("code");
        if (!code) { finish("the network sent no authorization code", false, "", ""); return; }
        var body = new URLSearchParams({grant_type: "authorization_code", code: code, redirect_uri: redirect,
                                        client_id: clientId, code_verifier: verifier});
        fetch(baseUrl + "/oauth/access_token", {method: "POST", body: body}).then(function(r) {
            return r.json().then(function(j) { return {ok: r.ok, j: j}; });
        }).then(function(a) {
            if (!a.ok || !a.j || typeof a.j.access_token !== "string") {
                finish((a.j && a.j.error && a.j.error.message) || "the network refused the code", false, "", "");
                return;
            }
            finish("", false, String(a.j.user_id || ""), a.j.access_token);
        }).catch(function(err) { finish("cannot reach the network: " + err.message, false, "", ""); });
    }
    var popup = window.open("about:blank", "velunora-sign-in", "popup,width=480,height=720");
    if (!popup) { finish("the browser did not open the sign-in window", false, "", ""); return; }
    window.addEventListener("message", onMessage);
    timer = setInterval(function() { if (popup.closed) setTimeout(function() { if (!answered) finish("", true, "", ""); }, 500); }, 500);
    crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier)).then(function(d) {
        var q = new URLSearchParams({response_type: "code", client_id: clientId, scope: scopeText, redirect_uri: redirect,
                                     state: state, code_challenge: b64url(new Uint8Array(d)), code_challenge_method: "S256"});
        popup.location.href = baseUrl + "/dialog/oauth?" + q.toString();
    }, function(err) { popup.close(); finish("cannot make the sign-in challenge: " + err, false, "", ""); });
});

EM_JS(void, web_graph, (int id, const char* url, const char* method, const char* token), {
    function done(error, body) {
        var size = lengthBytesUTF8(error) + 1, e = _malloc(size);
        stringToUTF8(error, e, size);
        size = lengthBytesUTF8(body) + 1;
        var b = _malloc(size);
        stringToUTF8(body, b, size);
        _velunora_web_graph_done(id, e, b);
        _free(e); _free(b);
    }
    fetch(UTF8ToString(url), {method: UTF8ToString(method), headers: {Authorization: "Bearer " + UTF8ToString(token)}})
        .then(function(r) { return r.text().then(function(t) { done(r.ok ? "" : "HTTP " + r.status, t); }); })
        .catch(function(err) { done("cannot reach the network: " + err.message, ""); });
});
// clang-format on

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
extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_sign_in_done(int id, const char* error, int cancelled,
                                                               const char* user_id, const char* token) {
    if (the_sdk) the_sdk->sign_in_done(id, error ? error : "", cancelled != 0, user_id ? user_id : "", token ? token : "");
}
extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_graph_done(int id, const char* error, const char* body) {
    if (the_sdk) the_sdk->graph_done(id, error ? error : "", body ? body : "");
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

void WebSocialSdk::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                std::function<void(const LoginResult&)> on_result) {
    std::string scope;
    for (const auto& p : permissions) scope += (scope.empty() ? "" : ",") + p;
    int id = next_id_++;
    sign_ins_[id] = std::move(on_result);
    web_sign_in(id, base_url_.c_str(), kClientId, scope.c_str());
}

void WebSocialSdk::sign_in_done(int id, const std::string& error, bool cancelled, const std::string& user_id,
                                const std::string& token) {
    auto it = sign_ins_.find(id);
    if (it == sign_ins_.end()) return;
    auto done = std::move(it->second);
    sign_ins_.erase(it);
    LoginResult r{error, cancelled, user_id, token};
    if (r.error.empty() && !r.cancelled) token_ = token;
    engine_.post([done = std::move(done), r] {
        if (done) done(r);
    });
}

void WebSocialSdk::graph_request(const std::string& query, HttpMethod method,
                                 std::function<void(const GraphResult&)> on_result) {
    if (token_.empty()) {
        engine_.post([done = std::move(on_result)] {
            GraphResult r;
            r.error = kNotSignedIn;
            if (done) done(r);
        });
        return;
    }
    int id = next_id_++;
    graphs_[id] = std::move(on_result);
    std::string path = query;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    web_graph(id, (base_url_ + "/" + path).c_str(), method == HttpMethod::Post ? "POST" : "GET", token_.c_str());
}

void WebSocialSdk::graph_done(int id, const std::string& error, const std::string& body) {
    auto it = graphs_.find(id);
    if (it == graphs_.end()) return;
    auto done = std::move(it->second);
    graphs_.erase(it);
    GraphResult r;
    r.error = error;
    if (r.error.empty()) {
        std::optional<Json> answer = parse_json_capped(body);
        if (answer && answer->is_object())
            r.answer = std::move(*answer);
        else
            r.error = "the network's answer is not a JSON object";
    }
    engine_.post([done = std::move(done), r = std::move(r)] {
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
