/*
 * Signs the user in to a social network, then makes requests with the token and opens the share
 * sheet or a dialog window. A sign-in spans two runs of the page: log_in_with_read_permissions()
 * prepares it and the page leaves for the consent page; in the run that comes back, the
 * constructor picks up the answer and the first log-in from the same screen finishes it. Each call
 * stores its callback under a number that travels through the JavaScript; the exported C functions
 * bring the answer to the object the_sdk points to, which removes the callback and posts it to the
 * engine.
 */
#include "platform/web/web_social_sdk.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/engine/engine.h"
#include "platform/json.h"
#include "platform/web/data_sync.h"

namespace {

platform::WebSocialSdk* the_sdk = nullptr;

constexpr const char* kNotSignedIn = "not signed in to the social network";
// The app's identifier with the network.
constexpr const char* kClientId = "velunora";

// clang-format off

// At start: a sign-in that left this page comes back to it with its answer
// in the address. The answer leaves the address bar at once (a reload or a
// bookmark never brings it again), the page's own query comes back, and the
// sign-in kept in sessionStorage is taken, once. Gives the screen it began
// on, or "" when nothing came back for a sign-in under way.
EM_JS(char*, web_sign_in_return, (), {
    var key = "velunora.signIn", saved = null;
    try { saved = JSON.parse(sessionStorage.getItem(key) || "null"); sessionStorage.removeItem(key); } catch (e) {}
    var q = new URLSearchParams(location.search);
    var screen = "";
    if (q.has("code") || q.has("error") || q.has("state")) {
        // Missing parameters become empty strings, so web_sign_in_finish needs only to test for
        // emptiness.
        var back = {code: q.get("code") || "", state: q.get("state") || "", error: q.get("error") || "",
                    description: q.get("error_description") || ""};
        // With a kept sign-in, the query the page had before leaving comes back. Without one, only
        // the answer's own parameters are cut: "?lang=es&code=x&state=y" becomes "?lang=es".
        var rest = saved && typeof saved.query === "string" ? saved.query : "";
        if (!saved) {
            ["code", "state", "error", "error_description", "error_reason"].forEach(function(k) { q.delete(k); });
            rest = q.toString() ? "?" + q.toString() : "";
        }
        // replaceState changes the address without loading the page again.
        history.replaceState(history.state, "", location.pathname + rest + location.hash);
        if (saved && typeof saved.screen === "string") {
            back.saved = saved;
            // Waits in Module until a log-in either finishes it or drops it.
            Module.velunoraSignInBack = back;
            screen = saved.screen;
        } else {
            console.warn("velunora: a sign-in answer came with no sign-in under way; not taken");
        }
    }
    var size = lengthBytesUTF8(screen) + 1, out = _malloc(size);
    stringToUTF8(screen, out, size);
    return out;
});

// A new sign-in: its verifier and state, kept with the screen and the
// page's query for the run that comes back; the consent page's address goes
// to velunora_web_sign_in_ready once the challenge is made.
EM_JS(void, web_sign_in_prepare, (int id, const char* base, const char* client, const char* scope, const char* screen), {
    var baseUrl = UTF8ToString(base), clientId = UTF8ToString(client), scopeText = UTF8ToString(scope);
    function b64url(bytes) {
        var s = "";
        for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
        // Base64 in its URL form: "+" becomes "-", "/" becomes "_" and the "=" padding goes. The
        // 32 bytes of the verifier give 43 characters, the 16 of the state give 22.
        return btoa(s).split("+").join("-").split("/").join("_").split("=").join("");
    }
    function random(n) { var b = new Uint8Array(n); crypto.getRandomValues(b); return b64url(b); }
    function fail(error) {
        // lengthBytesUTF8 leaves out the closing zero, hence the + 1: "sí" is 3 bytes in UTF-8 and
        // needs 4.
        var size = lengthBytesUTF8(error) + 1, e = _malloc(size);
        stringToUTF8(error, e, size);
        _velunora_web_sign_in_done(id, e, 0, 0, 0, 0);
        _free(e);
    }
    var verifier = random(32), state = random(16);
    // The page itself, without its query: the address registered for the
    // answer must be the same every time.
    var redirect = location.origin + location.pathname;
    try {
        // The run that comes back shares no memory with this one. It needs the state to recognise
        // the answer, and the verifier, the client and the very same redirect address to trade the
        // code.
        sessionStorage.setItem("velunora.signIn", JSON.stringify({state: state, verifier: verifier, redirect: redirect,
            client: clientId, screen: UTF8ToString(screen), query: location.search}));
    } catch (e) {
        fail("the page cannot keep the sign-in for its return: " + e);
        return;
    }
    crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier)).then(function(d) {
        // Only the SHA-256 of the verifier goes into the address (PKCE). The verifier itself
        // follows with the code, which ties the token request to the sign-in that was begun here.
        var q = new URLSearchParams({response_type: "code", client_id: clientId, scope: scopeText, redirect_uri: redirect,
                                     state: state, code_challenge: b64url(new Uint8Array(d)), code_challenge_method: "S256"});
        var url = baseUrl + "/dialog/oauth?" + q.toString();
        var size = lengthBytesUTF8(url) + 1, p = _malloc(size);
        stringToUTF8(url, p, size);
        _velunora_web_sign_in_ready(id, p);
        _free(p);
    }, function(err) {
        // Without a challenge the page does not leave, so nothing may stay behind for a return.
        try { sessionStorage.removeItem("velunora.signIn"); } catch (e) {}
        fail("cannot make the sign-in challenge: " + err);
    });
});

EM_JS(void, web_sign_in_drop, (), { Module.velunoraSignInBack = null; });

EM_JS(void, web_sign_in_forget, (), {
    try { sessionStorage.removeItem("velunora.signIn"); } catch (e) {}
});

// The page goes to the consent page. Should the browser bring this very page
// back (its back button and back-forward cache), the sign-in was given up.
EM_JS(void, web_sign_in_leave, (int id, const char* url), {
    window.addEventListener("pageshow", function(e) {
        // pageshow also fires on an ordinary load. persisted is true when the page is restored
        // from the cache with its memory, so this id still has its callback.
        if (!e.persisted) return;
        try { sessionStorage.removeItem("velunora.signIn"); } catch (err) {}
        // One zero byte is an empty C string: no error text, and the 1 after it says cancelled.
        var p = _malloc(1);
        HEAPU8[p] = 0;
        _velunora_web_sign_in_done(id, p, 1, 0, 0, 0);
        _free(p);
    }, {once: true});
    location.assign(UTF8ToString(url));
});

// The answer that came back: its state must be the one this page sent, an
// error is the network's refusal (or the user's cancel), and a code is
// traded with the verifier for the token.
EM_JS(void, web_sign_in_finish, (int id, const char* base), {
    var baseUrl = UTF8ToString(base), back = Module.velunoraSignInBack;
    Module.velunoraSignInBack = null;
    function text(s) {
        var size = lengthBytesUTF8(s) + 1, p = _malloc(size);
        stringToUTF8(s, p, size);
        return p;
    }
    function finish(error, cancelled, refused, user, token) {
        // No error and not cancelled means success; only then are the user and the token filled
        // in.
        var e = text(error), u = text(user), t = text(token);
        _velunora_web_sign_in_done(id, e, cancelled ? 1 : 0, refused ? 1 : 0, u, t);
        _free(e); _free(u); _free(t);
    }
    if (!back) { finish("no sign-in came back", false, true, "", ""); return; }
    var saved = back.saved;
    if (!back.state || typeof saved.state !== "string" || back.state !== saved.state) {
        // An answer with no state is turned away too, so two missing states never pass as equal.
        // Its code is not traded.
        finish("the answer's state is not this sign-in's", false, true, "", "");
        return;
    }
    if (back.error === "access_denied") { finish("", true, false, "", ""); return; }
    if (back.error) { finish("the network refused: " + back.error + " " + back.description, false, true, "", ""); return; }
    if (!back.code) { finish("the network sent no authorization code", false, true, "", ""); return; }
    var body = new URLSearchParams({grant_type: "authorization_code", code: back.code, redirect_uri: saved.redirect,
                                    client_id: saved.client, code_verifier: saved.verifier});
    fetch(baseUrl + "/oauth/access_token", {method: "POST", body: body}).then(function(r) {
        // fetch also resolves on an HTTP error, so the ok flag travels with the body, where the
        // network's own message may be.
        return r.json().then(function(j) { return {ok: r.ok, j: j}; });
    }).then(function(a) {
        if (!a.ok || !a.j || typeof a.j.access_token !== "string") {
            // The network's message if the body has one, else a general text.
            finish((a.j && a.j.error && a.j.error.message) || "the network refused the code", false, true, "", "");
            return;
        }
        // A numeric user id becomes text, and a missing one an empty string.
        finish("", false, false, String(a.j.user_id || ""), a.j.access_token);
    }).catch(function(err) { finish("cannot reach the network: " + err.message, false, true, "", ""); });
});

EM_JS(void, web_graph, (int id, const char* url, const char* method, const char* token), {
    function done(error, body) {
        // An HTTP error such as "HTTP 404" comes with the body that was sent; when no answer came
        // at all, the body is empty.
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

// The share sheet when the browser has one (a cancel there is AbortError);
// else the network's own page for it, in a window of its own opened at once
// (a browser lets a page open one only shortly after a touch). Only a message
// from this page's origin naming the state sent is its answer; the window
// closed without one is a cancel.
EM_JS(void, web_share, (int id, const char* title, const char* text, const char* url, const char* dialog, const char* params), {
    function done(error, cancelled, noBrowser) {
        var size = lengthBytesUTF8(error) + 1, p = _malloc(size);
        stringToUTF8(error, p, size);
        _velunora_web_share_done(id, p, cancelled ? 1 : 0, noBrowser ? 1 : 0);
        _free(p);
    }
    if (navigator.share) {
        var data = {title: UTF8ToString(title), text: UTF8ToString(text)};
        var u = UTF8ToString(url);
        // The address is set only when there is one: the share sheet would resolve an empty one to
        // this page's own address.
        if (u) data.url = u;
        navigator.share(data).then(function() { done("", false, false); }, function(e) {
            if (e && e.name === "AbortError") done("", true, false);
            else done(String(e), false, false);
        });
        // The dialog page and its parameters serve only browsers without a share sheet.
        return;
    }
    var bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    var state = Array.prototype.map.call(bytes, function(b) { return (b + 256).toString(16).slice(1); }).join("");
    var q = new URLSearchParams(JSON.parse(UTF8ToString(params)));
    q.set("redirect_uri", new URL("oauth.html", location.href).href.split("?")[0]);
    q.set("state", state);
    var page = window.open(UTF8ToString(dialog) + "?" + q.toString(), "velunora-dialog", "popup,width=480,height=720");
    if (!page) { done("the browser did not open the page's window", false, true); return; }
    var settled = false, timer = 0;
    function end(error, cancelled) {
        // A message and the watch on the window can both end the dialog; the first one wins and
        // stops the other. A closed window is reported half a second late, so an answer sent just
        // before it closed is still taken.
        if (settled) return;
        settled = true;
        clearInterval(timer);
        window.removeEventListener("message", onMessage);
        done(error, cancelled, false);
    }
    function onMessage(e) {
        if (e.origin !== location.origin || !e.data || e.data.velunoraDialog !== state) return;
        var error = new URLSearchParams(e.data.query || "").get("error") || "";
        // access_denied is passed on as a cancel without error text, any other error as it stands,
        // and no error as success.
        end(error === "access_denied" ? "" : error, error === "access_denied");
    }
    window.addEventListener("message", onMessage);
    timer = setInterval(function() { if (page.closed) setTimeout(function() { end("", true); }, 500); }, 500);
});

// clang-format on

std::string take(char* text) {
    // Takes over a malloc'ed string from the JavaScript side, copies it and frees it; null gives
    // an empty string.
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_share_done(int id, const char* error, int cancelled, int no_browser) {
    if (the_sdk) the_sdk->share_done(id, error ? error : "", cancelled != 0, no_browser != 0);
}
extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_sign_in_ready(int id, const char* url) {
    if (the_sdk) the_sdk->sign_in_ready(id, url ? url : "");
}
// The text belongs to the calling JavaScript, which frees it right after the call, so it is copied
// here. The 0 passed for a missing user or token arrives as a null pointer and becomes an empty
// string.
extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_sign_in_done(int id, const char* error, int cancelled, int refused,
                                                               const char* user_id, const char* token) {
    if (!the_sdk) return;
    platform::SocialSdk::LoginResult r;
    r.error = error ? error : "";
    r.cancelled = cancelled != 0;
    r.refused = refused != 0;
    r.user_id = user_id ? user_id : "";
    r.token = token ? token : "";
    the_sdk->sign_in_done(id, r);
}
extern "C" EMSCRIPTEN_KEEPALIVE void velunora_web_graph_done(int id, const char* error, const char* body) {
    if (the_sdk) the_sdk->graph_done(id, error ? error : "", body ? body : "");
}

namespace platform {

// Reading the answer also removes it from the address and from sessionStorage, so this is done
// once, before any log-in can ask for it.
WebSocialSdk::WebSocialSdk(Engine& engine) : engine_(engine), returned_to_(take(web_sign_in_return())) {
    the_sdk = this;
}

WebSocialSdk::~WebSocialSdk() {
    // Answers that come later find no object and are dropped; a newer object that has taken the
    // pointer keeps it.
    if (the_sdk == this) the_sdk = nullptr;
}

void WebSocialSdk::init(std::function<void()> on_init_complete, std::function<void(bool)>) {
    // initialized_ turns true only when the engine runs this, just before the callback hears of
    // it.
    engine_.post([this, done = std::move(on_init_complete)] {
        initialized_ = true;
        if (done) done();
    });
}

void WebSocialSdk::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                std::function<void(const LoginResult&)> on_result) {
    int id = next_id_++;
    // Stored before any JavaScript runs, because both the finishing and the preparing can fail
    // inside the call and answer at once.
    sign_ins_[id] = std::move(on_result);
    if (!returned_to_.empty()) {
        // The answer is for the screen the sign-in began on only.
        bool here = returned_to_ == engine_.current_screen();
        // Cleared whichever screen asks: the returned answer counts for the first log-in only, and
        // the next one starts a new sign-in.
        returned_to_.clear();
        if (here) {
            web_sign_in_finish(id, base_url_.c_str());
            return;
        }
        // The log-in came from another screen: the answer is given up and the request goes on as a
        // new sign-in.
        web_sign_in_drop();
    }
    std::string scope;
    // Joined with commas and no blanks: "email" and "friends" give "email,friends".
    for (const auto& p : permissions) scope += (scope.empty() ? "" : ",") + p;
    // The sign-in about to leave the page, 0 for none. Set before the call, since a failure inside
    // it reaches sign_in_done(), which must find the id here to reset it.
    leaving_ = id;
    web_sign_in_prepare(id, base_url_.c_str(), kClientId, scope.c_str(), engine_.current_screen().c_str());
}

void WebSocialSdk::sign_in_ready(int id, const std::string& url) {
    // A sign-in cancelled, or overtaken by a newer one, while its challenge was being made must
    // not take the page away.
    if (leaving_ != id) return;
    // The app's state goes with it: what is written, and what is still being
    // written, is in IndexedDB before the page goes.
    save_data_folder([this, id, url] {
        // Asked again because cancel_dialog() may have come before the save was done; the page
        // then stays.
        if (leaving_ == id) web_sign_in_leave(id, url.c_str());
    });
}

void WebSocialSdk::cancel_dialog() {
    // Only a sign-in that has not yet left can be cancelled here. What was kept for its return is
    // forgotten, and sign_in_done() resets leaving_ and reports the cancel.
    if (!leaving_) return;
    web_sign_in_forget();
    LoginResult r;
    r.cancelled = true;
    sign_in_done(leaving_, r);
}

void WebSocialSdk::sign_in_done(int id, const LoginResult& result) {
    if (leaving_ == id) leaving_ = 0;
    auto it = sign_ins_.find(id);
    if (it == sign_ins_.end()) return;
    auto done = std::move(it->second);
    // Out of the map before the callback is posted: an answer that follows a cancel for the same
    // id finds nothing and ends above.
    sign_ins_.erase(it);
    // A failed or cancelled sign-in leaves an earlier token in place.
    if (result.error.empty() && !result.cancelled) token_ = result.token;
    engine_.post([done = std::move(done), result] {
        if (done) done(result);
    });
}

void WebSocialSdk::graph_request(const std::string& query, HttpMethod method,
                                 std::function<void(const GraphResult&)> on_result) {
    // Without a token nothing is sent, but the error is still posted, so the callback never runs
    // inside this call.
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
    // Leading slashes go, so "me" and "/me" both ask for base_url_ + "/me".
    std::string path = query;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    // The joined address is a temporary that lives until this call returns. web_graph makes
    // JavaScript strings of its arguments before that, though the answer comes later.
    web_graph(id, (base_url_ + "/" + path).c_str(), method == HttpMethod::Post ? "POST" : "GET", token_.c_str());
}

void WebSocialSdk::graph_done(int id, const std::string& error, const std::string& body) {
    auto it = graphs_.find(id);
    if (it == graphs_.end()) return;
    auto done = std::move(it->second);
    graphs_.erase(it);
    GraphResult r;
    r.error = error;
    // After an HTTP error the body is not looked at and the error stands.
    if (r.error.empty()) {
        std::optional<Json> answer = parse_json_capped(body);
        // A good status is not enough: text that does not parse, or an array such as [1], turns
        // into an error.
        if (answer && answer->is_object())
            r.answer = std::move(*answer);
        else
            r.error = "the network's answer is not a JSON object";
    }
    engine_.post([done = std::move(done), r = std::move(r)] {
        if (done) done(r);
    });
}

void WebSocialSdk::share(const std::string& title, const std::string& text, const std::string& url,
                         const std::string& dialog, const std::string& dialog_params,
                         std::function<void(const std::string&, bool, bool)> done) {
    int id = next_id_++;
    // Stored first: when the browser opens no window, web_share answers before it returns.
    shares_[id] = std::move(done);
    web_share(id, title.c_str(), text.c_str(), url.c_str(), (base_url_ + dialog).c_str(), dialog_params.c_str());
}

void WebSocialSdk::share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) {
    // Becomes the query of the dialog window, {"title": "Hi"} as title=Hi; web_share adds the
    // redirect address and the state. The share sheet gets only the title, text and address.
    Json params = {{"client_id", kClientId},
                   {"href", link.link},
                   {"title", link.title},
                   {"description", link.description},
                   {"display", "popup"}};
    share(link.title, link.description, link.link, "/dialog/share", params.dump(),
          [done = std::move(on_result)](const std::string& error, bool cancelled, bool no_browser) {
              if (done) done(ShareResult{error, cancelled, no_browser});
          });
}

void WebSocialSdk::app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) {
    Json params = {
        {"client_id", kClientId}, {"message", request.message}, {"title", request.title}, {"data", request.data}};
    // The message takes the place of the text, and the empty argument means there is no address to
    // share.
    share(request.title, request.message, "", "/dialog/apprequests", params.dump(),
          [done = std::move(on_result)](const std::string& error, bool cancelled, bool no_browser) {
              if (done) done(AppRequestResult{error, cancelled, no_browser});
          });
}

void WebSocialSdk::share_done(int id, const std::string& error, bool cancelled, bool no_browser) {
    auto it = shares_.find(id);
    if (it == shares_.end()) return;
    // Posted below without a test for empty: share_link() and app_request() pass a wrapper that
    // tests the caller's callback itself. Another caller of share() must pass a callable one.
    auto done = std::move(it->second);
    shares_.erase(it);
    // On the frame, as every answer of the platform arrives.
    engine_.post([done = std::move(done), error, cancelled, no_browser] { done(error, cancelled, no_browser); });
}

}  // namespace platform
