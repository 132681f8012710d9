// libFuzzer over what the desktop social SDK reads from the network and the
// credential store: an answer's body, the token answer, the kept session.
// Whatever comes in, nothing throws, nothing recurses without end, and what
// is taken keeps its promises.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/desktop/late/social/social_answers.h"

using namespace platform;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

void round_trip(const social_answers::Session& s) {
    auto again = social_answers::read_session(social_answers::write_session(s));
    require(again && again->token == s.token && again->expires_at == s.expires_at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    social_answers::Answer answer = social_answers::read_answer(text);
    if (answer.object) {
        require(answer.object->is_object());
        // What the SDK does with a Graph answer: copy it out, and the app
        // writes members back as text.
        Json copy = *answer.object;
        (void)copy.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (auto token = social_answers::read_token(*answer.object)) {
            require(!token->access_token.empty());
            require(token->expires_in >= 0 && token->expires_in <= social_answers::kLongestLifetime);
            for (char c : token->access_token) require(c > ' ' && c < 127);
            round_trip({token->access_token, token->user_id, 1700000000 + token->expires_in});
        }
    } else {
        require(answer.error.empty());
    }

    if (auto session = social_answers::read_session(text)) round_trip(*session);
    return 0;
}
