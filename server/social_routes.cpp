/*
 * Plays the web side of a small social network: sign-in, share and invitation dialogs, the
 * exchange of a code for a token, and a few calls made with that token. Each dialog is a GET that
 * draws a page and a POST to the same path that takes its form; the request's parameters travel
 * through the browser as hidden fields, so no handler keeps a dialog's state. The answer goes back
 * to the app as a redirect with its state parameter. Sign-in issues a code, access_token turns it
 * into a token, and current_user and my_picture ask for that token.
 */
#include "social_routes.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "avatar_png.h"
#include "base_address.h"
#include "json_reply.h"
#include "limited_body.h"
#include "server_log.h"
#include "social_network.h"

using json = nlohmann::ordered_json;

namespace {

const char* kHtml = "text/html; charset=utf-8";

// Escapes both kinds of quote, so the result fits inside an attribute as well as in text. Each
// source character is looked at once, so the "&" of an entity just written is not escaped again.
std::string escape_html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Works on bytes, so a UTF-8 "ñ" (C3 B1) becomes "%C3%B1" and a space "%20", never "+".
std::string percent_encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum is undefined for negative values and the shift by 4 must give an
    // index from 0 to 15.
    for (unsigned char c : s) {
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

// Only the app on this machine may receive codes and dialog answers.
bool loopback_redirect(const std::string& uri) {
    // Each prefix ends with the colon before the port, so an address without a port fails, and so
    // does a longer host name that merely begins with "localhost".
    for (const char* prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
        std::string p = prefix;
        if (uri.compare(0, p.size(), p) != 0) continue;
        std::size_t i = p.size();
        std::size_t digits = 0;
        while (i < uri.size() && std::isdigit(static_cast<unsigned char>(uri[i]))) ++i, ++digits;
        // After the port only the end or a slash may follow: "8080" and "8080/cb" pass.
        // "8080@host" fails, since what stands before an "@" is user information and the real host
        // comes after it.
        return digits > 0 && (i == uri.size() || uri[i] == '/');
    }
    return false;
}

std::string with_query(const std::string& uri, const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out = uri;
    // The first parameter opens the query or joins the one already there, and the later ones
    // follow with "&": "/cb" becomes "/cb?code=a&state=b", and "/cb?x=1" becomes
    // "/cb?x=1&code=a&state=b".
    char sep = uri.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [k, v] : params) {
        out += sep + percent_encode(k) + "=" + percent_encode(v);
        sep = '&';
    }
    return out;
}

void redirect(httplib::Response& res, const std::string& to) {
    // A browser follows a 302 with a GET, also after the POST of a dialog's form. The address may
    // carry a one-time code, hence no-store.
    res.status = 302;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
}

// Two numbers not to mix up: status is the HTTP status, code is the network's own error number
// inside the JSON.
void graph_error(httplib::Response& res, int status, int code, const std::string& message) {
    reply_json(res, {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", code}}}}, status);
}

// The status is 400 and the code 100 for every such error; callers tell them apart by oauth_error,
// such as "invalid_grant", while message is the text for people.
void oauth_error(httplib::Response& res, const std::string& error, const std::string& message) {
    reply_json(res, {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", 100}, {"oauth_error", error}}}},
               400);
}

// The title is escaped here but the body goes in as HTML, so whoever builds the body must escape
// any text taken from a request or a user.
std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
           escape_html(title) +
           "</title><style>body{font-family:sans-serif;background:#eef0f5;color:#1c1e21;margin:0}"
           "header{background:#3b5aa8;color:#fff;padding:1em;font-weight:bold}main{max-width:28em;margin:2em auto;"
           "background:#fff;border-radius:12px;padding:1.5em}button{display:block;width:100%;margin:.5em 0;"
           "padding:.8em;border:0;border-radius:8px;font-size:1em;background:#3b5aa8;color:#fff}"
           "button.cancel{background:#d8dbe2;color:#1c1e21}</style></head><body><header>Red social</header><main>" +
           body + "</main></body></html>";
}

// The request's own parameters as hidden fields, so the answer carries them.
std::string hidden(const httplib::Request& req, std::initializer_list<const char*> names) {
    // A parameter the request lacks still gives a field, with an empty value, so the handler of
    // the form must test for empty and not for presence.
    std::string out;
    for (const char* n : names)
        out += "<input type=\"hidden\" name=\"" + std::string(n) + "\" value=\"" +
               escape_html(req.get_param_value(n)) + "\">";
    return out;
}

// Puts fields in as ready HTML and escapes only the button's text. A cancel form differs by its
// hidden field cancel=1, whose mere presence the answer handlers look for.
std::string form(const std::string& action, const std::string& fields, const std::string& button,
                 bool cancel = false) {
    return "<form method=\"post\" action=\"" + action + "\">" + fields + (cancel ? "<input type=\"hidden\" name=\"cancel\" value=\"1\">" : "") +
           "<button" + (cancel ? " class=\"cancel\"" : "") + " type=\"submit\">" + escape_html(button) +
           "</button></form>";
}

// A dialog's page, or an error page when it could not answer anyone.
bool check_dialog(const httplib::Request& req, httplib::Response& res) {
    // Called first by the handlers of both the pages and their answers. The answer's fields come
    // from the browser, so they are checked anew and not assumed to be those the page was drawn
    // with. A failure is shown as a page because there is no accepted address to redirect it to.
    if (!loopback_redirect(req.get_param_value("redirect_uri")) || req.get_param_value("state").empty()) {
        res.status = 400;
        res.set_content(page("Error", "<h1>Solicitud no válida</h1><p>Falta la dirección de regreso o no es de este "
                                      "equipo.</p>"),
                        kHtml);
        return false;
    }
    return true;
}

// When it returns nothing, the error reply is already written and the caller just returns.
std::optional<SocialNetwork::Token> bearer(SocialNetwork& network, const httplib::Request& req,
                                           httplib::Response& res) {
    std::string header = req.get_header_value("Authorization");
    std::string token;
    // "Bearer " is seven characters; a header with nothing after it leaves the token empty and is
    // answered like a missing one.
    if (header.size() > 7 && (header.compare(0, 7, "Bearer ") == 0 || header.compare(0, 7, "bearer ") == 0))
        token = header.substr(7);
    if (token.empty()) {
        graph_error(res, 400, 2500, "An active access token must be used to query information about the current user.");
        return std::nullopt;
    }
    auto t = network.check(token);
    // A token that was sent but does not hold gets 401 and code 190, apart from the 400 and 2500
    // for no token, so a client can tell that it must sign in again.
    if (!t) graph_error(res, 401, 190, "Error validating access token: the session has expired or is not valid.");
    return t;
}

// A handler that reaches the network.
httplib::Server::Handler bound(SocialNetwork& network,
                               void (*handler)(SocialNetwork&, const httplib::Request&, httplib::Response&)) {
    // The network is held by reference and the handler lives in the server, so the network must
    // outlive the server.
    return [&network, handler](const httplib::Request& req, httplib::Response& res) { handler(network, req, res); };
}

// The consent page: one button per demo user, and one to cancel.
void sign_in_page(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    if (!check_dialog(req, res)) return;
    // The return address has passed check_dialog, so from here on a bad request is reported to the
    // app by redirect, with its state, and no longer on a page.
    if (req.get_param_value("response_type") != "code" || req.get_param_value("code_challenge_method") != "S256" ||
        req.get_param_value("code_challenge").empty()) {
        redirect(res, with_query(req.get_param_value("redirect_uri"),
                                 {{"error", "invalid_request"},
                                  {"error_description", "code with a S256 challenge is required"},
                                  {"state", req.get_param_value("state")}}));
        return;
    }
    // These fields bring the challenge and the scope back to sign_in_answer, which needs them to
    // issue the code.
    std::string fields =
        hidden(req, {"client_id", "redirect_uri", "state", "scope", "code_challenge", "code_challenge_method"});
    std::string body = "<h1>Velunora</h1><p>Velunora quiere acceder a tu perfil público y a tu correo "
                       "electrónico.</p>";
    // Each user gets a separate form, so the button pressed decides which id is posted as "user".
    for (const auto& u : network.users())
        body += form("/dialog/oauth", fields + "<input type=\"hidden\" name=\"user\" value=\"" + u.id + "\">",
                     "Continuar como " + u.first_name);
    body += form("/dialog/oauth", fields, "Cancelar", true);
    res.set_content(page("Iniciar sesión", body), kHtml);
}

// The consent page's answer: a code for the PKCE challenge, or access_denied.
void sign_in_answer(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    if (!check_dialog(req, res)) return;
    const std::string uri = req.get_param_value("redirect_uri"), state = req.get_param_value("state");
    // Must come before the user is looked up: the cancel form has no "user" field and would
    // otherwise end as invalid_request.
    if (req.has_param("cancel")) {
        redirect(res, with_query(uri, {{"error", "access_denied"},
                                       {"error_description", "The user denied the request"},
                                       {"state", state}}));
        return;
    }
    // The id comes from the form and may match nobody, in which case the pointer is null.
    const auto* user = network.user(req.get_param_value("user"));
    if (!user || req.get_param_value("code_challenge").empty()) {
        redirect(res, with_query(uri, {{"error", "invalid_request"}, {"state", state}}));
        return;
    }
    // The code is tied to the client, the address and the challenge, so access_token must later
    // present the same client and address, and the verifier that the challenge was made from.
    std::string code = network.issue_code(user->id, req.get_param_value("client_id"), uri,
                                          req.get_param_value("scope"), req.get_param_value("code_challenge"));
    // Logs the user's id but not the code, which can still be exchanged for a token.
    log_line("social: code issued for user " + user->id);
    redirect(res, with_query(uri, {{"code", code}, {"state", state}}));
}

// A code and its verifier for a token.
void access_token(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("grant_type") != "authorization_code") {
        oauth_error(res, "unsupported_grant_type", "Only authorization_code is supported");
        return;
    }
    std::string error;
    // On a refusal redeem leaves its reason in error, which goes both to the log and into the
    // reply's message.
    auto grant = network.redeem(req.get_param_value("code"), req.get_param_value("client_id"),
                                req.get_param_value("redirect_uri"), req.get_param_value("code_verifier"), error);
    if (!grant) {
        log_line("social: token refused: " + error);
        oauth_error(res, "invalid_grant", error);
        return;
    }
    log_line("social: token issued for user " + grant->user_id);
    // The reply holds the access token, so no cache may keep it.
    res.set_header("Cache-Control", "no-store");
    reply_json(res, {{"access_token", grant->access_token},
                     {"token_type", "bearer"},
                     {"expires_in", grant->expires_in},
                     {"user_id", grant->user_id}});
}

// The fields asked for of the user behind the token; the e-mail only with its permission.
void current_user(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    auto token = bearer(network, req, res);
    if (!token) return;
    const auto* u = network.user(token->user_id);
    // A parameter that is present but empty does not get the default: it names no field, and the
    // reply holds the id alone.
    std::string fields = req.has_param("fields") ? req.get_param_value("fields") : "id,name";
    json out;
    std::size_t start = 0;
    // Walks the comma-separated names. For "id,name" the first turn takes "id" and sets start to
    // 3, the second finds no comma, takes "name" and leaves. Names it does not know are passed
    // over without an error.
    while (start <= fields.size()) {
        std::size_t end = fields.find(',', start);
        std::string f = fields.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (f == "first_name") out["first_name"] = u->first_name;
        if (f == "last_name") out["last_name"] = u->last_name;
        if (f == "name") out["name"] = u->first_name + " " + u->last_name;
        if (f == "gender") out["gender"] = u->gender;
        // Only with the permission, and only when the user has one.
        if (f == "email" && !u->email.empty() && token->scope.find("email") != std::string::npos)
            out["email"] = u->email;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Added whatever was asked for, and after the loop; the ordered JSON keeps it as the last
    // member.
    out["id"] = u->id;
    reply_json(res, out);
}

// Where the user's picture is: as JSON with redirect=false, else a redirect there.
void my_picture(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    auto token = bearer(network, req, res);
    if (!token) return;
    // Stays 200 when the width is missing, is no number or does not fit an int, since stoi then
    // throws. Otherwise it is clamped: "5" gives 16 and "9999" gives 512.
    int size = 200;
    try {
        if (req.has_param("width")) size = std::clamp(std::stoi(req.get_param_value("width")), 16, 512);
    } catch (const std::exception&) {
    }
    // Leads to user_picture, which needs no Authorization header, so the address works on its own
    // after the redirect or in an image loader.
    std::string url = base_address(req) + "/pictures/" + token->user_id + ".png?size=" + std::to_string(size);
    // Only the exact text "false" asks for JSON; any other value, or none, redirects.
    if (req.get_param_value("redirect") == "false") {
        reply_json(res, {{"data", {{"height", size}, {"width", size}, {"is_silhouette", false}, {"url", url}}}});
        return;
    }
    redirect(res, url);
}

// A demo user's round picture, 16 to 512 pixels wide.
void user_picture(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    // matches[1] is the run of digits that the route's pattern captured between "/pictures/" and
    // ".png".
    const auto* u = network.user(req.matches[1]);
    if (!u) {
        reply_error(res, 404, "no such picture");
        return;
    }
    // Bounded again here, because this address can be asked for directly with any size; the clamp
    // limits the picture that has to be drawn.
    int size = 200;
    try {
        if (req.has_param("size")) size = std::clamp(std::stoi(req.get_param_value("size")), 16, 512);
    } catch (const std::exception&) {
    }
    res.set_content(avatar_png(u->colour, size), "image/png");
}

// The share page: what is shared, to publish or cancel.
void share_page(const httplib::Request& req, httplib::Response& res) {
    if (!check_dialog(req, res)) return;
    std::string fields = hidden(req, {"client_id", "redirect_uri", "state", "href", "title", "display"});
    // The title, description and link come straight from the request, so each is escaped before it
    // joins the HTML that page() inserts as it is.
    std::string body = "<h1>Compartir en tu muro</h1><p><strong>" + escape_html(req.get_param_value("title")) +
                       "</strong><br>" + escape_html(req.get_param_value("description")) + "<br><small>" +
                       escape_html(req.get_param_value("href")) + "</small></p>" +
                       form("/dialog/share", fields, "Publicar") + form("/dialog/share", fields, "Cancelar", true);
    res.set_content(page("Compartir", body), kHtml);
}

// The share page's answer: a post id, or access_denied.
void share_answer(const httplib::Request& req, httplib::Response& res) {
    if (!check_dialog(req, res)) return;
    const std::string uri = req.get_param_value("redirect_uri"), state = req.get_param_value("state");
    if (req.has_param("cancel")) {
        redirect(res, with_query(uri, {{"error", "access_denied"}, {"state", state}}));
        return;
    }
    log_line("social: link shared");
    // The post exists only as this id: nothing is stored, and the random part just makes one
    // answer differ from the next.
    redirect(res, with_query(uri, {{"post_id", "post_" + random_text(6)}, {"state", state}}));
}

// The invitation page: the friends it goes to, to send or cancel.
void invitation_page(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    if (!check_dialog(req, res)) return;
    std::string fields = hidden(req, {"client_id", "redirect_uri", "state", "message", "title", "data"});
    std::string friends;
    // Lists all the demo users; the dialog takes no token, so it cannot tell which of them is
    // sending.
    for (const auto& u : network.users())
        friends += "<li>" + escape_html(u.first_name + " " + u.last_name) + "</li>";
    std::string body = "<h1>" + escape_html(req.get_param_value("title")) + "</h1><p>" +
                       escape_html(req.get_param_value("message")) + "</p><ul>" + friends + "</ul>" +
                       form("/dialog/apprequests", fields, "Enviar invitación") +
                       form("/dialog/apprequests", fields, "Cancelar", true);
    res.set_content(page("Invitar amigos", body), kHtml);
}

// The invitation page's answer: a request id and every friend, or access_denied.
void invitation_answer(SocialNetwork& network, const httplib::Request& req, httplib::Response& res) {
    if (!check_dialog(req, res)) return;
    const std::string uri = req.get_param_value("redirect_uri"), state = req.get_param_value("state");
    if (req.has_param("cancel")) {
        redirect(res, with_query(uri, {{"error", "access_denied"}, {"state", state}}));
        return;
    }
    // With two users the query is request, to[0], to[1], state, in that order; with_query encodes
    // the brackets as %5B and %5D. The numbers follow the order of users().
    std::vector<std::pair<std::string, std::string>> q = {{"request", random_text(6)}};
    for (std::size_t i = 0; i < network.users().size(); ++i)
        q.emplace_back("to[" + std::to_string(i) + "]", network.users()[i].id);
    q.emplace_back("state", state);
    log_line("social: invitation sent");
    redirect(res, with_query(uri, q));
}

// The app's launch, counted.
void record_launch(SocialNetwork& network, const httplib::Request&, httplib::Response& res) {
    network.record_activation();
    reply_json(res, {{"success", true}});
}

}  // namespace

// The share handlers are registered without bound() because they never touch the network object.
// The POST routes, whose parameters arrive in a body, go through on_body instead of server.Post.
void add_social_routes(httplib::Server& server, SocialNetwork& network) {
    server.Get("/dialog/oauth", bound(network, sign_in_page));
    on_body(server, "POST", "/dialog/oauth", bound(network, sign_in_answer));
    on_body(server, "POST", "/oauth/access_token", bound(network, access_token));
    server.Get("/me", bound(network, current_user));
    server.Get("/me/picture", bound(network, my_picture));
    // The pattern takes digits only, so a user whose id held anything else could not have a
    // picture here.
    server.Get(R"(/pictures/(\d+)\.png)", bound(network, user_picture));
    server.Get("/dialog/share", share_page);
    on_body(server, "POST", "/dialog/share", share_answer);
    server.Get("/dialog/apprequests", bound(network, invitation_page));
    on_body(server, "POST", "/dialog/apprequests", bound(network, invitation_answer));
    on_body(server, "POST", "/activities", bound(network, record_launch));
}
