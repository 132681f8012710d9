#include "accounts.h"

#include <regex>

#include <nlohmann/json.hpp>

#include <httplib.h>

using json = nlohmann::ordered_json;

std::optional<Accounts::Registration> Accounts::register_player(const std::string& body, std::string& error) {
    const json data = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!data.is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
    auto text_member = [&](const char* name) -> const json* {
        auto it = data.find(name);
        if (it == data.end() || !it->is_string()) {
            error = std::string("\"") + name + "\" is missing or not a string";
            return nullptr;
        }
        return &*it;
    };
    const json* version = text_member("appversion");
    if (!version) return std::nullopt;
    const json* device = text_member("tokendevice");
    if (!device) return std::nullopt;
    const json* token = text_member("accesstoken");
    if (!token) return std::nullopt;
    if (token->get_ref<const std::string&>().empty()) {
        error = "\"accesstoken\" is empty";
        return std::nullopt;
    }
    auto app_id = data.find("app_id");
    if (app_id == data.end() || !app_id->is_number_integer()) {
        error = "\"app_id\" is missing or not an integer";
        return std::nullopt;
    }

    std::lock_guard lock(mutex_);
    Registration registration;
    registration.user_id = static_cast<int64_t>(registrations_.size()) + 1;
    registration.app_version = version->get<std::string>();
    registration.app_id = app_id->get<int64_t>();
    registration.device = device->get<std::string>();
    registrations_.push_back(registration);
    return registration;
}

void Accounts::record_logout() {
    std::lock_guard lock(mutex_);
    ++logouts_;
}

std::vector<Accounts::Registration> Accounts::registrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

int Accounts::logouts() const {
    std::lock_guard lock(mutex_);
    return logouts_;
}

std::optional<std::string> bearer_token(const httplib::Request& request) {
    static const std::regex pattern(R"(^[Bb][Ee][Aa][Rr][Ee][Rr] +([A-Za-z0-9\-._~+/]+=*) *$)");
    const std::string header = request.get_header_value("Authorization");
    std::smatch match;
    if (!std::regex_match(header, match, pattern)) return std::nullopt;
    return match[1].str();
}

std::string masked(const std::string& text) {
    if (text.size() <= 4) return std::string(text.size(), '*');
    return text.substr(0, 4) + "…";
}
