#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace platform::social_answers {

// What the social network sends back, read under the JSON caps and with
// every member's type checked: a member of another type counts as missing,
// so no answer can throw or recurse without end.

// An answer's body: the object, when it is one, and the failure it reports
// ("error": {"message": ...} or "error": "..."), empty when it reports none.
struct Answer {
    std::optional<Json> object;
    std::string error;
};
Answer read_answer(std::string_view body);

// The token endpoint's answer.
struct Token {
    std::string access_token;
    std::string user_id;      // a number is kept as its digits
    long long expires_in = 0;  // seconds, within [0, kLongestLifetime]
};
// A lifetime longer than this is taken as this.
constexpr long long kLongestLifetime = 10LL * 365 * 24 * 3600;
// When the answer does not say.
constexpr long long kDefaultLifetime = 3600;
std::optional<Token> read_token(const Json& object);

// The session as the credential store keeps it.
struct Session {
    std::string token;
    std::string user_id;
    long long expires_at = 0;  // seconds since the epoch
};
std::string write_session(const Session& s);
std::optional<Session> read_session(std::string_view text);

}  // namespace platform::social_answers
