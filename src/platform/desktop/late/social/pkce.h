#pragma once

#include <cstddef>
#include <string>

namespace platform::pkce {

// base64url without padding of `bytes` random bytes from the system's CSPRNG.
std::string random_token(std::size_t bytes);
// A verifier of 43 characters, from 32 random bytes.
inline std::string make_verifier() { return random_token(32); }
// The S256 challenge: base64url of the verifier's SHA-256, without padding.
std::string challenge_s256(const std::string& verifier);
std::string base64url(const unsigned char* data, std::size_t size);

}  // namespace platform::pkce
