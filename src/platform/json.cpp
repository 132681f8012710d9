/*
 * Guards the JSON parser with two cheap checks, size first and then nesting, so text over either
 * cap is refused before a Json value is built from it.
 */
#include "platform/json.h"

namespace platform {

bool json_depth_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false, escape = false;
    for (char c : text) {
        if (in_string) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With max_depth 2, "[[1]]" passes and the third bracket of "[[[" refuses; "[\"[[[\"]"
            // counts one level.
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<Json> parse_json_capped(std::string_view text, JsonRefusal* why, JsonLimits limits) {
    auto refuse = [why](JsonRefusal r) {
        if (why) *why = r;
        return std::nullopt;
    };
    if (text.size() > limits.max_bytes) return refuse(JsonRefusal::TooLarge);
    if (!json_depth_within(text, limits.max_depth)) return refuse(JsonRefusal::TooDeep);
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) return refuse(JsonRefusal::NotJson);
    if (why) *why = JsonRefusal::None;
    return json;
}

}  // namespace platform
