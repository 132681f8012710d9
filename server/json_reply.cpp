/*
 * Builds the JSON answers: reply_data and reply_error wrap their argument in an envelope and leave
 * status, text and content type to reply_json.
 */
#include "json_reply.h"

#include <httplib.h>

void reply_json(httplib::Response& response, const nlohmann::ordered_json& body, int status) {
    response.status = status;
    // Invalid UTF-8 becomes U+FFFD; dump's default handler would throw.
    response.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                         "application/json; charset=utf-8");
}

void reply_data(httplib::Response& response, const nlohmann::ordered_json& data) {
    reply_json(response, {{"status", "ok"}, {"data", data}});
}

void reply_error(httplib::Response& response, int status, const std::string& reason) {
    reply_json(response, {{"status", "error"}, {"error", reason}}, status);
}
