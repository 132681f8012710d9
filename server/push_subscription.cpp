/*
 * Turns the JSON bodies of the subscription routes into checked values and decides which endpoints
 * may be sent to. parse_push_subscription() goes through the endpoint, the keys and the reminder
 * times in that order and stops at the first mistake, leaving its reason in error.
 * push_endpoint_allowed() is also called by the sender before each request, so a change to it
 * affects rows already stored. The helpers check shape and range before a value is converted or
 * copied.
 */
#include "push_subscription.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "base64url.h"
#include "p256.h"

using json = nlohmann::json;

namespace {

// Push services hand out endpoints of a few hundred bytes.
constexpr size_t kMaxEndpoint = 2048;
// Offsets in use run from UTC-12 to UTC+14.
constexpr int kMaxOffsetMinutes = 14 * 60;

// Bytes of 0x80 and above are refused whether char is signed or not: they are negative and fail
// the first test, or fail the second.
bool path_char(char c) {
    // Printable ASCII that an address may carry unescaped; no fragment.
    return c > 0x20 && c < 0x7f && std::string_view("\"<>\\^`{|}#").find(c) == std::string_view::npos;
}

// A DNS name of two labels or more, not an address: the server must not be
// made to reach hosts of its own network by number.
bool host_name(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    bool all_digits = true;
    size_t labels = 0;
    size_t start = 0;
    // Runs once more when start equals the size, so that the empty label after a trailing dot is
    // seen: "a." has a second, empty label and is refused.
    while (start <= host.size()) {
        size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view label = host.substr(start, end - start);
        // The test for empty comes first because front() and back() need a character.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            const bool digit = c >= '0' && c <= '9';
            if (!digit && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-') return false;
            all_digits = all_digits && digit;
        }
        ++labels;
        start = end + 1;
    }
    return labels >= 2 && !all_digits;
}

bool fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

// The pointer leads into object, which must outlive it. On null the reason is already in error, so
// callers just return.
const json* member(const json& object, const char* name, std::string& error) {
    auto it = object.find(name);
    if (it == object.end()) {
        error = std::string("\"") + name + "\" is missing";
        return nullptr;
    }
    return &*it;
}

bool whole_number(const json* value, int low, int high, int& out) {
    if (!value || !value->is_number_integer()) return false;
    // The library holds a parsed non-negative integer as unsigned, and that branch compares with
    // high alone; low must therefore not be above 0, nor high below it. Comparing in 64 bits
    // before narrowing keeps 4294967301 from turning into 5.
    if (value->is_number_unsigned() ? value->get<uint64_t>() > static_cast<uint64_t>(high)
                                    : (value->get<int64_t>() < low || value->get<int64_t>() > high)) {
        return false;
    }
    out = value->get<int>();
    return true;
}

// A base64url key that decodes to exactly `size` bytes.
bool key_text(const json* value, size_t size, std::string& decoded) {
    if (!value || !value->is_string()) return false;
    const auto& text = value->get_ref<const std::string&>();
    // Turns away long text before decoding it. For 65 bytes the limit is 87 characters plus 2, for
    // 16 bytes 22 plus 2, which leaves room for padding.
    if (text.size() > (size * 4 + 2) / 3 + 2) return false;
    auto bytes = base64url_decode(text);
    if (!bytes || bytes->size() != size) return false;
    decoded = std::move(*bytes);
    return true;
}

}  // namespace

bool push_endpoint_allowed(const std::string& endpoint, const PushEndpointRule& rule, std::string& error) {
    if (endpoint.size() > kMaxEndpoint) return fail(error, "the endpoint is longer than 2048 bytes");
    std::string_view rest = endpoint;
    // The prefix is 17 characters long and includes the colon, so a port is required here.
    if (rule.allow_loopback_http && rest.starts_with("http://127.0.0.1:")) {
        rest.remove_prefix(17);
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        // The order matters: with one to five digits assured, std::stoi neither throws nor
        // overflows. 65535 passes and 65536 does not.
        if (digits == 0 || digits > 5 || std::stoi(std::string(rest.substr(0, digits))) > 65535) {
            return fail(error, "the endpoint's port is not a port");
        }
        rest.remove_prefix(digits);
    } else if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
        const size_t end = rest.find_first_of(":/");
        if (end == std::string_view::npos) return fail(error, "the endpoint has no path");
        if (!host_name(rest.substr(0, end))) return fail(error, "the endpoint's host must be a name");
        rest.remove_prefix(end);
        if (rest.starts_with(":")) {
            if (!rest.starts_with(":443/")) return fail(error, "the endpoint must be on port 443");
            // Takes off ":443" and leaves the slash, so ":443/abc" goes on as "/abc" to the checks
            // shared by both schemes.
            rest.remove_prefix(4);
        }
    } else {
        return fail(error, "the endpoint must be an https:// address");
    }
    if (!rest.starts_with("/")) return fail(error, "the endpoint has no path");
    for (char c : rest) {
        if (!path_char(c)) return fail(error, "the endpoint's path has a character it may not");
    }
    return true;
}

std::optional<PushSubscription> parse_push_subscription(const std::string& body, const PushEndpointRule& rule,
                                                        std::string& error) {
    // Without exceptions, malformed text gives a discarded value, which is no object and so gets
    // the same answer as a list or a number.
    const json data = json::parse(body, nullptr, /*allow_exceptions=*/false);
    // The comma expression sets error first and then returns nothing; the same form is used below.
    if (!data.is_object()) return error = "the body is not a JSON object", std::nullopt;
    const json* subscription = member(data, "subscription", error);
    const json* reminders = member(data, "reminders", error);
    if (!subscription || !reminders) return std::nullopt;
    if (!subscription->is_object() || !reminders->is_object()) {
        return error = "\"subscription\" and \"reminders\" must be objects", std::nullopt;
    }

    PushSubscription out;
    const json* endpoint = member(*subscription, "endpoint", error);
    if (!endpoint) return std::nullopt;
    if (!endpoint->is_string()) return error = "\"endpoint\" is not a string", std::nullopt;
    out.endpoint = endpoint->get<std::string>();
    if (!push_endpoint_allowed(out.endpoint, rule, error)) return std::nullopt;

    const json* keys = member(*subscription, "keys", error);
    if (!keys) return std::nullopt;
    if (!keys->is_object()) return error = "\"keys\" is not an object", std::nullopt;
    std::string point, secret;
    // contains() comes before the lookup because [] on a const object requires the key to exist.
    // Being 65 bytes is not enough: the bytes must also be accepted as a public key.
    if (!key_text(keys->contains("p256dh") ? &(*keys)["p256dh"] : nullptr, 65, point) || !p256_public_key(point)) {
        return error = "\"p256dh\" is not a base64url P-256 point", std::nullopt;
    }
    if (!key_text(keys->contains("auth") ? &(*keys)["auth"] : nullptr, 16, secret)) {
        return error = "\"auth\" is not 16 bytes in base64url", std::nullopt;
    }
    // The text is kept as sent; the decoded bytes served for the check, and the sender decodes
    // again.
    out.p256dh = (*keys)["p256dh"].get<std::string>();
    out.auth = (*keys)["auth"].get<std::string>();

    const json* days = member(*reminders, "days", error);
    if (!days) return std::nullopt;
    if (!days->is_array() || days->empty() || days->size() > 7) {
        return error = "\"days\" must list from one to seven weekdays (send DELETE for none)", std::nullopt;
    }
    for (const json& day : *days) {
        int d = 0;
        if (!whole_number(&day, 0, 6, d)) return error = "a day is not a weekday number from 0 to 6", std::nullopt;
        // One bit per weekday: [1, 3] gives 2 + 8 = 10. whole_number() has already limited d to 0
        // to 6, so the shift stays in range.
        if (out.times.days & (1u << d)) return error = "a day is listed twice", std::nullopt;
        out.times.days |= 1u << d;
    }
    const json* hour = member(*reminders, "hour", error);
    if (!hour) return std::nullopt;
    if (!whole_number(hour, 0, 23, out.times.hour)) return error = "\"hour\" is not from 0 to 23", std::nullopt;
    const json* minute = member(*reminders, "minute", error);
    if (!minute) return std::nullopt;
    if (!whole_number(minute, 0, 59, out.times.minute)) return error = "\"minute\" is not from 0 to 59", std::nullopt;
    const json* offset = member(*reminders, "utcOffsetMinutes", error);
    if (!offset) return std::nullopt;
    if (!whole_number(offset, -kMaxOffsetMinutes, kMaxOffsetMinutes, out.times.utc_offset_minutes)) {
        return error = "\"utcOffsetMinutes\" is not from -840 to 840", std::nullopt;
    }
    return out;
}

// Checks the endpoint's type and length but not PushEndpointRule, so an address the rule does not
// admit can still be named for removal.
std::optional<std::string> parse_push_unsubscription(const std::string& body, std::string& error) {
    const json data = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (!data.is_object()) return error = "the body is not a JSON object", std::nullopt;
    const json* endpoint = member(data, "endpoint", error);
    if (!endpoint) return std::nullopt;
    // get_ref() throws on another type, so is_string() has to be tested first.
    if (!endpoint->is_string() || endpoint->get_ref<const std::string&>().size() > kMaxEndpoint) {
        return error = "\"endpoint\" is not a string of at most 2048 bytes", std::nullopt;
    }
    return endpoint->get<std::string>();
}
