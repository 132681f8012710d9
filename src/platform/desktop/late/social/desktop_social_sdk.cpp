/*
 * Signs a user in and shows share and request pages in the system's browser, taking the answer
 * back through a local redirect listener. run_dialog() opens the listener, adds its address to the
 * page's and launches the browser; the answer goes to the attempt's done callback. A login goes on
 * to exchange_code(), which trades the code for a token and stores it as the session that
 * graph_request() sends. dialog_ holds the one current attempt, and a new one gives up the old.
 * Tasks and callbacks that may run after this object is gone hold alive_ weakly and check it
 * first.
 */
#include "platform/desktop/late/social/desktop_social_sdk.h"

#include <chrono>

#include "platform/credential_store.h"
#include "platform/desktop/late/social/loopback_redirect.h"
#include "platform/desktop/late/social/pkce.h"
#include "platform/desktop/late/social/social_answers.h"
#include "platform/engine/engine.h"
#include "platform/http_client.h"
#include "platform/log.h"

namespace platform {
namespace {

// Wall-clock time, because expires_at is stored and compared again in a later run, where a steady
// clock would mean nothing.
long long now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string percent_encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Bytes are taken unsigned, as isalnum and the shifts below need. "a b&c" becomes
        // "a%20b%26c"; a space is "%20", not '+', which reads the same in a query and in a form
        // body.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

social_answers::Answer read_body(const HttpTransfer& t) {
    const auto& b = t.body();
    return social_answers::read_answer(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// The network's own words for a failed answer, else the transfer's.
std::string error_of(const HttpTransfer& t, const social_answers::Answer& answer) {
    if (!answer.error.empty()) return answer.error;
    if (!t.error().empty()) return t.error();
    // Reached when the transfer reports no error of its own but its body held no usable answer.
    return "the network's answer could not be read";
}

}  // namespace

// Keeps the order given and keeps empty values: {"a", "1 2"} and {"b", ""} give "a=1%202&b=".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        if (!out.empty()) out += '&';
        out += percent_encode(k) + "=" + percent_encode(v);
    }
    return out;
}

// One attempt in the browser, shared by the callbacks that may still come for it: the redirect,
// the browser's exit and the token request. The flags tell a late one that the attempt has moved
// on.
struct DesktopSocialSdk::Dialog {
    std::unique_ptr<LoopbackRedirect> redirect;
    DialogDone done;
    // A newer attempt or a cancel took its place: it has been told, and
    // whatever still comes for it is dropped.
    bool given_up = false;
    // The page came back: how the browser ends no longer matters.
    bool answered = false;
    // Set before done is called, so that the result can carry it.
    bool no_browser = false;
};

DesktopSocialSdk::DesktopSocialSdk(Engine& engine, HttpClient& http, CredentialStore& credentials,
                                   SocialConfig config)
    : engine_(engine), http_(http), credentials_(credentials), config_(std::move(config)), launcher_(engine) {
    // launch_browser() reads the first word as the program, so the list must not be empty.
    if (config_.browser.empty()) config_.browser = {"xdg-open"};
}

DesktopSocialSdk::~DesktopSocialSdk() = default;

// Lets a method return before its callback runs, so callers are not called back from inside their
// own call. If this object is gone by then, the task does nothing.
void DesktopSocialSdk::post_later(std::function<void()> f) {
    engine_.post([w = std::weak_ptr<char>(alive_), f = std::move(f)] {
        if (!w.expired()) f();
    });
}

void DesktopSocialSdk::init(std::function<void()> on_init_complete, std::function<void(bool)>) {
    // Loaded before the callback is queued, so logged_in() already answers from the stored session
    // when it runs.
    load_session();
    initialized_ = true;
    if (on_init_complete) post_later(std::move(on_init_complete));
}

void DesktopSocialSdk::load_session() {
    // Cleared first, so a missing entry leaves no session. An expired one may still be loaded;
    // logged_in() is where the time is checked.
    session_.reset();
    if (std::optional<std::string> text = credentials_.get(kSessionName)) session_ = social_answers::read_session(*text);
}

void DesktopSocialSdk::store_session(const Session& s) {
    credentials_.set(kSessionName, social_answers::write_session(s));
    session_ = s;
}

// The session ends at expires_at itself: with 1000 stored, 999 is still logged in and 1000 is not.
bool DesktopSocialSdk::logged_in() { return session_ && now_seconds() < session_->expires_at; }

// Forgets the session in memory and in the store; no request is sent to the network.
void DesktopSocialSdk::log_out() {
    session_.reset();
    credentials_.remove(kSessionName);
}

void DesktopSocialSdk::activate_app() {
    HttpRequest r;
    r.method = "POST";
    r.url = config_.base_url + "/activities";
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = form_encode({{"client_id", config_.client_id}, {"event", "activate_app"}});
    // No completion handler is set, so a failure of this event goes unreported.
    http_.start(std::move(r));
}

void DesktopSocialSdk::launch_browser(const std::string& url, const std::shared_ptr<Dialog>& d) {
    // With this hook set no process is watched, so the attempt ends by the page's answer, the
    // timeout or a cancel.
    if (config_.open_browser) {
        config_.open_browser(url);
        return;
    }
    // A browser that gives up (xdg-open finding none exits with an error)
    // ends the attempt at once instead of leaving it to wait for minutes.
    auto failed = [this, d](const std::string& error) {
        // A browser may exit with an error long after it showed the page, so a failure counts only
        // while this attempt is current and unanswered.
        if (d->given_up || d->answered || dialog_ != d) return;
        warn("the browser could not show the page: " + error);
        d->no_browser = true;
        // Closed before done is called, so that a callback which starts a new attempt does not
        // find this one still current.
        finish_dialog(d);
        d->done(d, error, false, {});
    };
    // No shell: the program and its words as given, the address as one more.
    std::vector<std::string> words = config_.browser;
    words.push_back(url);
    std::string error;
    // The exit callback tests alive_ before it calls failed, which uses this object. A good exit
    // says nothing about the page, so the attempt goes on waiting.
    bool started = launcher_.launch(
        words,
        [w = std::weak_ptr<char>(alive_), failed, program = words[0]](bool ok) {
            if (!w.expired() && !ok) failed("the browser " + program + " ended with an error");
        },
        error);
    // Posted, so that a program that cannot be started is also reported after run_dialog() has
    // returned.
    if (!started) post_later([failed, error] { failed(error); });
}

void DesktopSocialSdk::give_up(const std::shared_ptr<Dialog>& d) {
    // Set before the listener closes, so the redirect's callback and a token request under way
    // drop whatever they still bring. The caller hears of the cancel through a posted task.
    d->given_up = true;
    finish_dialog(d);
    post_later([d] { d->done(d, "", true, {}); });
}

void DesktopSocialSdk::cancel_dialog() {
    // The copy matters: finish_dialog() resets dialog_, which would pull the pointer out from
    // under give_up() if it were passed by reference.
    if (auto d = dialog_) give_up(d);
}

void DesktopSocialSdk::run_dialog(std::string url, DialogDone done) {
    // A page left open in the browser must not hold up a new attempt for
    // minutes: the new tap gives the old one up, which ends as cancelled.
    if (auto old = dialog_) give_up(old);
    auto d = std::make_shared<Dialog>();
    d->done = std::move(done);
    // The Dialog owns the redirect and the redirect owns its callback, so a shared pointer in
    // there would keep all three alive for good.
    std::weak_ptr<Dialog> wd = d;
    // The same random token goes to the listener and into the page's address, so that an answer
    // can be matched to this attempt.
    std::string state = pkce::random_token(16);
    d->redirect = std::make_unique<LoopbackRedirect>(
        engine_, state, config_.timeout, [this, wd](const std::string& error, const LoopbackRedirect::Params& params) {
            auto dialog = wd.lock();
            if (!dialog || dialog->given_up) return;
            dialog->answered = true;
            if (!error.empty()) {
                finish_dialog(dialog);
                dialog->done(dialog, error, false, {});
                return;
            }
            Json p = Json::object();
            for (const auto& [k, v] : params) p[k] = v;
            std::string e = p.value("error", "");
            // The user said no on the page: that is reported as cancelled, without an error text.
            if (e == "access_denied") {
                finish_dialog(dialog);
                dialog->done(dialog, "", true, p);
            } else if (!e.empty()) {
                finish_dialog(dialog);
                dialog->done(dialog, p.value("error_description", e), false, p);
            } else {
                // Here the attempt is left open, and done has to call finish_dialog(). A login
                // uses this to keep the listener up while the code is exchanged.
                dialog->done(dialog, "", false, p);
            }
        });
    std::string error;
    // Opened before the browser starts, because the page's address must name the redirect. On
    // failure dialog_ was not set, so nothing is left to clean up.
    if (!d->redirect->open(error)) {
        post_later([d, error] { d->done(d, error, false, {}); });
        return;
    }
    // The share address already has a query and is continued with '&'; one without a query would
    // get '?'.
    url += (url.find('?') == std::string::npos ? "?" : "&") +
           form_encode({{"redirect_uri", d->redirect->redirect_uri()}, {"state", state}});
    // Set before the launch, because a failure report is ignored unless its attempt is the current
    // one.
    dialog_ = d;
    launch_browser(url, d);
}

// May run more than once for an attempt. The redirect is closed but not destroyed, since this can
// be called from inside its own callback. An old attempt must not clear a newer one, hence the
// comparison.
void DesktopSocialSdk::finish_dialog(const std::shared_ptr<Dialog>& d) {
    if (d->redirect) d->redirect->close();
    if (dialog_ == d) dialog_.reset();
}

void DesktopSocialSdk::log_in_with_read_permissions(const std::vector<std::string>& permissions,
                                                    std::function<void(const LoginResult&)> on_result) {
    std::string scope;
    for (const auto& p : permissions) scope += (scope.empty() ? "" : ",") + p;
    // The verifier stays in this process and only its SHA-256 challenge goes into the address.
    // Sending it with the code later shows that both requests come from the same place.
    std::string verifier = pkce::make_verifier();
    std::string url = config_.base_url + "/dialog/oauth?" +
                      form_encode({{"response_type", "code"},
                                   {"client_id", config_.client_id},
                                   {"scope", scope},
                                   {"code_challenge", pkce::challenge_s256(verifier)},
                                   {"code_challenge_method", "S256"}});
    run_dialog(url, [this, verifier, on_result](const std::shared_ptr<Dialog>& d, const std::string& error,
                                                bool cancelled, const Json& params) {
        LoginResult r;
        // On these paths the attempt was already closed before done was called.
        if (!error.empty() || cancelled) {
            r.error = error;
            r.cancelled = cancelled;
            r.no_browser = d->no_browser;
            on_result(r);
            return;
        }
        std::string code = params.value("code", "");
        if (code.empty()) {
            finish_dialog(d);
            r.error = "the network sent no authorization code";
            on_result(r);
            return;
        }
        exchange_code(d, code, verifier, on_result);
    });
}

// Runs with the listener still open, so that a second answer to the page can be counted. The
// redirect address sent must be the one the page was given.
void DesktopSocialSdk::exchange_code(const std::shared_ptr<Dialog>& d, const std::string& code,
                                     const std::string& verifier, std::function<void(const LoginResult&)> on_result) {
    HttpRequest req;
    req.method = "POST";
    req.url = config_.base_url + "/oauth/access_token";
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    req.body = form_encode({{"grant_type", "authorization_code"},
                            {"code", code},
                            {"redirect_uri", d->redirect->redirect_uri()},
                            {"client_id", config_.client_id},
                            {"code_verifier", verifier}});
    auto t = http_.start(std::move(req));
    t->on_complete([this, w = std::weak_ptr<char>(alive_), d, on_result](HttpTransfer& tr) {
        // An attempt given up meanwhile was already told it was cancelled, so this answer is
        // dropped and no session is stored.
        if (w.expired() || d->given_up) return;
        // Someone else answered the page as well: trust neither answer.
        int extra = d->redirect->extra_callbacks();
        finish_dialog(d);
        LoginResult r;
        social_answers::Answer answer = read_body(tr);
        std::optional<social_answers::Token> token;
        if (tr.succeeded() && answer.object && answer.error.empty()) token = social_answers::read_token(*answer.object);
        // Tested before the token, so even a good token is discarded unsaved when the page was
        // answered twice.
        if (extra > 0) {
            r.error = "the sign-in page was answered more than once";
        } else if (!token) {
            r.error = error_of(tr, answer);
        } else {
            // The answer gives a lifetime and the session stores a moment: 3600 seconds received
            // at 1000000 gives 1003600.
            Session s{token->access_token, token->user_id, now_seconds() + token->expires_in};
            // Stored before on_result runs, so the callback already finds the user logged in.
            store_session(s);
            r.user_id = s.user_id;
            r.token = s.token;
        }
        on_result(r);
    });
}

void DesktopSocialSdk::graph_request(const std::string& query, HttpMethod method,
                                     std::function<void(const GraphResult&)> on_result) {
    if (!session_) {
        // Posted, so on_result does not run inside this call even when the answer is known at
        // once.
        post_later([on_result] { on_result({"no user is logged in", false, Json::object()}); });
        return;
    }
    HttpRequest req;
    req.method = method == HttpMethod::Get ? "GET" : "POST";
    // "/me" and "me" lead to the same address; one leading slash is dropped.
    req.url = config_.base_url + "/" + (query.starts_with("/") ? query.substr(1) : query);
    req.headers = {{"Authorization", "Bearer " + session_->token}};
    auto t = http_.start(std::move(req));
    t->on_complete([w = std::weak_ptr<char>(alive_), on_result](HttpTransfer& tr) {
        if (w.expired()) return;
        GraphResult r;
        social_answers::Answer answer = read_body(tr);
        if (tr.succeeded() && answer.object && answer.error.empty())
            r.answer = std::move(*answer.object);
        else
            r.error = error_of(tr, answer);
        on_result(r);
    });
}

void DesktopSocialSdk::share_link(const ShareLink& link, std::function<void(const ShareResult&)> on_result) {
    std::vector<std::pair<std::string, std::string>> q = {{"client_id", config_.client_id},
                                                          {"display", mode_ == ShareDialogMode::Feed ? "feed" : "page"},
                                                          {"href", link.link},
                                                          {"title", link.title},
                                                          {"description", link.description}};
    // A picture is named only when there is one, while an empty title or description is still
    // sent.
    if (!link.picture.empty()) q.emplace_back("picture", link.picture);
    run_dialog(config_.base_url + "/dialog/share?" + form_encode(q),
               [this, on_result](const std::shared_ptr<Dialog>& d, const std::string& error, bool cancelled, const Json&) {
                   // For a page that answered, this is what ends the attempt; after an error or a
                   // cancel it was closed before and this changes nothing in dialog_.
                   finish_dialog(d);
                   on_result({error, cancelled, d->no_browser});
               });
}

// Takes the same course as share_link(). The page's parameters are not looked at: an answer
// without an error counts as sent.
void DesktopSocialSdk::app_request(const AppRequest& request, std::function<void(const AppRequestResult&)> on_result) {
    run_dialog(config_.base_url + "/dialog/apprequests?" +
                   form_encode({{"client_id", config_.client_id},
                                {"message", request.message},
                                {"title", request.title},
                                {"data", request.data}}),
               [this, on_result](const std::shared_ptr<Dialog>& d, const std::string& error, bool cancelled, const Json&) {
                   finish_dialog(d);
                   on_result({error, cancelled, d->no_browser});
               });
}

}  // namespace platform
