/*
 * Serialises JSON values into HTTP answers, with one content type and one text form shared by the
 * success and error envelopes.
 */
#include "json_reply.h"

#include <httplib.h>

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";

std::string text_of(const nlohmann::ordered_json& body) {
    // Compact (-1) and without ASCII escapes (false). Bytes that are not valid UTF-8 are replaced
    // by U+FFFD; the default handler would throw instead.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void reply_json(httplib::Response& response, const nlohmann::ordered_json& body, int status) {
    response.status = status;
    response.set_content(text_of(body), kJsonType);
}

std::string data_body(const nlohmann::ordered_json& data) { return text_of({{"status", "ok"}, {"data", data}}); }

void reply_json_text(httplib::Response& response, const std::string& body) {
    response.status = 200;
    response.set_content(body, kJsonType);
}

void reply_data(httplib::Response& response, const nlohmann::ordered_json& data) {
    reply_json(response, {{"status", "ok"}, {"data", data}});
}

void reply_error(httplib::Response& response, int status, const std::string& reason) {
    reply_json(response, {{"status", "error"}, {"error", reason}}, status);
}
