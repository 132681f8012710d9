/*
 * Turns untrusted JSON text into answers, tokens and sessions without throwing on a wrong type.
 * member() does the lookup, text_of() and whole_of() add the type checks, and the read functions
 * build on them, choosing a default or giving up when a value is missing. write_session() produces
 * the text that read_session() takes back.
 */
#include "platform/desktop/late/social/social_answers.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace platform::social_answers {
namespace {

// A bearer token goes into a header: visible ASCII only.
bool token_like(const std::string& s) {
    // Bytes above 127 fail either way: as signed chars they are negative, as unsigned ones too
    // large.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 127; });
}

// The pointer refers into `object`, so it is good only while that object lives unchanged.
const Json* member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text_of(const Json& object, const char* name) {
    const Json* v = member(object, name);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// A whole number, as a JSON integer or as a text of digits.
std::optional<long long> whole_of(const Json& object, const char* name) {
    const Json* v = member(object, name);
    if (!v) return std::nullopt;
    // Tested first because is_number_integer() is also true for unsigned values; the cap keeps one
    // above LLONG_MAX from turning negative in the cast.
    if (v->is_number_unsigned()) return (long long)std::min<std::uint64_t>(v->get<std::uint64_t>(), LLONG_MAX);
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        long long n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole text must be used: "3600" gives 3600, while "3600s", " 3600" and an
        // out-of-range number give nothing.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return n;
    }
    return std::nullopt;
}

}  // namespace

Answer read_answer(std::string_view body) {
    Answer a;
    std::optional<Json> json = parse_json_capped(body);
    // A body that is not an object leaves both fields empty, so an empty error alone does not mean
    // success.
    if (!json || !json->is_object()) return a;
    // An error member of any shape, even null, yields a non-empty text, and the object is still
    // returned with it.
    if (const Json* e = member(*json, "error")) {
        if (auto m = text_of(*e, "message"); m && !m->empty())
            a.error = *m;
        else if (e->is_string() && !e->get_ref<const std::string&>().empty())
            a.error = e->get<std::string>();
        else
            a.error = "the network answered with an error";
    }
    a.object = std::move(json);
    return a;
}

std::optional<Token> read_token(const Json& object) {
    Token t;
    std::optional<std::string> token = text_of(object, "access_token");
    if (!token || !token_like(*token)) return std::nullopt;
    t.access_token = std::move(*token);
    if (auto id = text_of(object, "user_id"))
        t.user_id = std::move(*id);
    else if (const Json* n = member(object, "user_id"); n && (n->is_number_integer() || n->is_number_unsigned()))
        t.user_id = n->dump();
    // A missing lifetime becomes 3600, -5 becomes 0, and anything over ten years becomes
    // 315360000.
    t.expires_in = std::clamp(whole_of(object, "expires_in").value_or(kDefaultLifetime), 0LL, kLongestLifetime);
    return t;
}

std::string write_session(const Session& s) {
    // With the replace handler, invalid UTF-8 in user_id becomes a replacement character; the
    // default handler would throw.
    return Json{{"token", s.token}, {"user_id", s.user_id}, {"expires_at", s.expires_at}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Session> read_session(std::string_view text) {
    std::optional<Json> json = parse_json_capped(text);
    if (!json) return std::nullopt;
    Session s;
    std::optional<std::string> token = text_of(*json, "token");
    if (!token || !token_like(*token)) return std::nullopt;
    s.token = std::move(*token);
    s.user_id = text_of(*json, "user_id").value_or("");
    // Only the token is required; a missing expiry reads as 0, the epoch itself.
    s.expires_at = whole_of(*json, "expires_at").value_or(0);
    return s;
}

}  // namespace platform::social_answers
