/*
 * Keeps the state behind the social login in memory: a fixed list of users, the codes issued for
 * them, the tokens given for those codes and a launch count. issue_code stores a code with the
 * client, redirect address and challenge it is bound to; redeem checks all of these and turns the
 * code into a token; check resolves the token on later requests. One mutex guards the codes,
 * tokens and count. The user list is filled in the constructor and not changed after, so it is
 * read without the lock.
 */
#include "social_network.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace {

constexpr auto kCodeLifetime = std::chrono::minutes(2);

std::string base64url(const unsigned char* data, std::size_t size) {
    // EVP_EncodeBlock writes padded base64 and a closing NUL, hence the extra byte; its return
    // value leaves the NUL out. For 32 bytes that is 44 characters, 43 once the padding is
    // dropped.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
    out.resize(std::size_t(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

// CRYPTO_memcmp takes the same time wherever the texts differ, but reads equal lengths from both,
// so sizes are compared first.
bool same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string s256(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return base64url(digest, sizeof digest);
}

std::string random_text(std::size_t bytes) {
    std::string buf(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(buf.data()), int(bytes)) != 1)
        throw std::runtime_error("no random bytes");
    return base64url(reinterpret_cast<const unsigned char*>(buf.data()), bytes);
}

SocialNetwork::SocialNetwork(std::chrono::seconds token_lifetime)
    : lifetime_(token_lifetime),
      users_{{"100001", "Lucía", "Ferrer", "female", "lucia.ferrer@ejemplo.org", 0x7B6CD9},
             {"100002", "Mateo", "Aranda", "male", "", 0x3E9C8F},
             {"100003", "Valentina", "Soler", "female", "valentina.soler@ejemplo.org", 0xD9846C}} {}

const SocialNetwork::User* SocialNetwork::user(const std::string& id) const {
    for (const User& u : users_)
        if (u.id == id) return &u;
    return nullptr;
}

// The user id is stored unchecked: pass one that user() finds, because /me uses the user without a
// null test.
std::string SocialNetwork::issue_code(const std::string& user_id, const std::string& client_id,
                                      const std::string& redirect_uri, const std::string& scope,
                                      const std::string& challenge) {
    std::string code = random_text(24);
    std::lock_guard lock(mutex_);
    codes_[code] = {user_id, client_id, redirect_uri, scope, challenge, Clock::now() + kCodeLifetime, false, ""};
    return code;
}

std::optional<SocialNetwork::Grant> SocialNetwork::redeem(const std::string& code, const std::string& client_id,
                                                          const std::string& redirect_uri,
                                                          const std::string& verifier, std::string& error) {
    // The lock is held to the end, so two requests with one code cannot both find it unused.
    std::lock_guard lock(mutex_);
    auto it = codes_.find(code);
    if (it == codes_.end()) {
        error = "This authorization code is not valid";
        return std::nullopt;
    }
    Code& c = it->second;
    // Used codes stay in the map so that a replay can be told from an unknown code. If the first
    // attempt failed, there is no token to erase.
    if (c.used) {
        // Someone holds a copy of the code: what it gave goes too.
        tokens_.erase(c.token);
        error = "This authorization code has been used";
        return std::nullopt;
    }
    // Set before the remaining checks, so a failed attempt spends the code too and the user has to
    // consent again.
    c.used = true;
    if (Clock::now() > c.expires) {
        error = "This authorization code has expired";
        return std::nullopt;
    }
    if (c.client_id != client_id || c.redirect_uri != redirect_uri) {
        error = "The code was issued to another client or redirect address";
        return std::nullopt;
    }
    // PKCE allows verifiers of 43 to 128 characters; hashing the verifier must give the challenge
    // stored with the code.
    if (verifier.size() < 43 || verifier.size() > 128 || !same(s256(verifier), c.challenge)) {
        error = "The code verifier does not match the code challenge";
        return std::nullopt;
    }
    std::string token = random_text(32);
    c.token = token;
    tokens_[token] = {{c.user_id, c.scope}, Clock::now() + lifetime_};
    return Grant{token, c.user_id, lifetime_.count()};
}

std::optional<SocialNetwork::Token> SocialNetwork::check(const std::string& access_token) {
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(access_token);
    if (it == tokens_.end()) return std::nullopt;
    // Expired tokens are removed only when someone presents them.
    if (Clock::now() >= it->second.expires) {
        tokens_.erase(it);
        return std::nullopt;
    }
    return it->second.token;
}

void SocialNetwork::record_activation() {
    std::lock_guard lock(mutex_);
    ++activations_;
}

int SocialNetwork::activations() const {
    std::lock_guard lock(mutex_);
    return activations_;
}
