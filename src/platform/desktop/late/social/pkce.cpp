/*
 * Makes URL-safe text from random bytes or a SHA-256 digest; both go through base64url, which
 * strips the padding.
 */
#include "platform/desktop/late/social/pkce.h"

#include <stdexcept>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace platform::pkce {

std::string base64url(const unsigned char* data, std::size_t size) {
    // EVP_EncodeBlock writes 4 characters for every 3 bytes begun, plus a NUL: 32 bytes need 4 *
    // 11 + 1 = 45, and dropping the NUL and one '=' leaves 43.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, int(size));
    out.resize(std::size_t(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return out;
}

std::string random_token(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    // On any result but 1 the buffer's content must not become a token.
    if (RAND_bytes(buf.data(), int(buf.size())) != 1) throw std::runtime_error("no random bytes from the system");
    return base64url(buf.data(), buf.size());
}

std::string challenge_s256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return base64url(digest, sizeof digest);
}

}  // namespace platform::pkce
