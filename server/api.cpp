/*
 * Connects the HTTP routes under /api to the shared server context. The theme, level and message
 * routes send what the content store prepares, while registration passes a rate limit and a
 * content type check before the body reaches the accounts store. Logout and the friends list first
 * require a bearer token. Handlers hold the context by reference, so it must outlive the server's
 * use of these routes.
 */
#include "api.h"

#include <cctype>

#include <httplib.h>

#include "accounts.h"
#include "base_address.h"
#include "json_reply.h"
#include "limited_body.h"
#include "server_context.h"
#include "server_log.h"

using json = nlohmann::ordered_json;

namespace {

// A fixed handful of friends: the app reads nothing from this answer yet.
json friends_list() {
    return json::array({
        {{"id", "100001"}, {"first_name", "Lucía"}, {"last_name", "Ferrer"}, {"level", 4}},
        {{"id", "100002"}, {"first_name", "Mateo"}, {"last_name", "Aranda"}, {"level", 2}},
        {{"id", "100003"}, {"first_name", "Valentina"}, {"last_name", "Soler"}, {"level", 7}},
    });
}

bool is_json_body(const httplib::Request& request) {
    std::string type = request.get_header_value("Content-Type");
    // Parameters are cut off, so "Application/JSON ; charset=utf-8" ends up as "application/json".
    // Without a ';', find gives npos and the whole value stays.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    // The cast matters because tolower is undefined for negative char values other than EOF.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

// Answers 401 and returns false when the request carries no bearer token.
bool authorised(const httplib::Request& request, httplib::Response& response) {
    if (bearer_token(request)) return true;
    // HTTP requires a 401 to name the scheme it expects. The reply is complete after this, so a
    // caller that gets false just returns.
    response.set_header("WWW-Authenticate", "Bearer");
    reply_error(response, 401, "an \"Authorization: Bearer <token>\" header is required");
    return false;
}

}  // namespace

void add_api_routes(httplib::Server& server, ServerContext& context) {
    server.Get("/api/theme", [&context](const httplib::Request& request, httplib::Response& response) {
        // Unlike the two replies below, this one is made for the base address worked out from the
        // request.
        reply_json_text(response, *context.content.theme_reply(base_address(request)));
    });
    server.Get("/api/level", [&context](const httplib::Request&, httplib::Response& response) {
        reply_json_text(response, context.content.level_reply());
    });
    server.Get("/api/message", [&context](const httplib::Request&, httplib::Response& response) {
        reply_json_text(response, context.content.message_reply());
    });

    on_body(server, "POST", "/api/user/loginfacebook", [&context](const httplib::Request& request,
                                                      httplib::Response& response) {
        // Every request counts, refused ones too: a flood of garbage costs as much.
        if (const int wait = context.registration_rate.wait_seconds(request.remote_addr); wait > 0) {
            // A wait of 30 gives a 429 with "Retry-After: 30"; zero or less lets the request
            // through.
            response.set_header("Retry-After", std::to_string(wait));
            reply_error(response, 429, "too many registrations from this address; try again later");
            return;
        }
        if (!is_json_body(request)) {
            reply_error(response, 415, "the body must be application/json");
            return;
        }
        std::string error;
        auto registration = context.accounts.register_player(request.body, error);
        if (!registration) {
            // The reasons given by the body checks name the member and its limit, not the value
            // sent, so the token stays out of the log.
            log_line("registration refused: " + error);
            reply_error(response, 400, error);
            return;
        }
        log_line("registered player " + std::to_string(registration->user_id) + ": app " +
                 std::to_string(registration->app_id) + " version \"" + registration->app_version +
                 "\", device " + masked(registration->device));
        // A device that registers again receives the same id as before.
        reply_data(response, {{"user_id", registration->user_id}});
    });

    server.Get("/api/user/logout", [&context](const httplib::Request& request, httplib::Response& response) {
        if (!authorised(request, response)) return;
        // Only the count changes; the player's registration stays stored.
        context.accounts.record_logout();
        log_line("player logged out");
        reply_data(response, json::object());
    });

    server.Get("/api/user/friends", [](const httplib::Request& request, httplib::Response& response) {
        if (!authorised(request, response)) return;
        reply_data(response, friends_list());
    });
}
