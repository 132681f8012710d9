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

// {"status": "error", "error": reason}.
void reply_error(httplib::Response& response, int status, const std::string& reason);
