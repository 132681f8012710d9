#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The social network's stand-in: a few demo users, the authorization codes
// handed out by the consent page and the access tokens they turn into. Codes
// are single-use and short-lived, and a code presented twice also revokes
// the token it gave. Tokens expire after `token_lifetime`. Handlers run on
// the HTTP library's workers, so every operation locks.
class SocialNetwork {
public:
    struct User {
        std::string id, first_name, last_name, gender, email;  // email may be empty
        std::uint32_t colour;
    };
    struct Token {
        std::string user_id;
        std::string scope;
    };
    struct Grant {
        std::string access_token;
        std::string user_id;
        long long expires_in;
    };

    explicit SocialNetwork(std::chrono::seconds token_lifetime);

    const std::vector<User>& users() const { return users_; }
    const User* user(const std::string& id) const;

    // A code for `user_id`, bound to the client, the redirect address and the
    // PKCE challenge (S256).
    std::string issue_code(const std::string& user_id, const std::string& client_id, const std::string& redirect_uri,
                           const std::string& scope, const std::string& challenge);
    // The token for a code, or nothing with the OAuth error in `error`.
    std::optional<Grant> redeem(const std::string& code, const std::string& client_id,
                                const std::string& redirect_uri, const std::string& verifier, std::string& error);
    // The token's user and scope while it is valid.
    std::optional<Token> check(const std::string& access_token);

    // How many times the app reported its launch.
    void record_activation();
    int activations() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Code {
        std::string user_id, client_id, redirect_uri, scope, challenge;
        Clock::time_point expires;
        bool used = false;
        std::string token;  // the token it gave, revoked on a replay
    };
    struct Issued {
        Token token;
        Clock::time_point expires;
    };

    std::chrono::seconds lifetime_;
    std::vector<User> users_;
    mutable std::mutex mutex_;
    std::map<std::string, Code> codes_;
    std::map<std::string, Issued> tokens_;
    int activations_ = 0;
};

// base64url without padding of SHA-256(text), the PKCE S256 transform.
std::string s256(const std::string& text);
std::string random_text(std::size_t bytes);
