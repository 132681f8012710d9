#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
struct Response;
}

// A JSON answer in UTF-8 (accented letters as they are, not escaped).
void reply_json(httplib::Response& response, const nlohmann::ordered_json& body, int status = 200);

// {"status": "ok", "data": ...}, the envelope of every successful API answer.
void reply_data(httplib::Response& response, const nlohmann::ordered_json& data);

// The text of {"status": "ok", "data": ...}, for answers made once and sent often.
std::string data_body(const nlohmann::ordered_json& data);

// An answer body serialised beforehand.
void reply_json_text(httplib::Response& response, const std::string& body);

// {"status": "error", "error": reason}.
void reply_error(httplib::Response& response, int status, const std::string& reason);
