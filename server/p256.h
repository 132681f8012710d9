#pragma once

#include <memory>
#include <optional>
#include <string>

#include <openssl/evp.h>

// P-256 keys through OpenSSL, for Web Push: raw points are the 65-byte
// uncompressed form (0x04 || x || y) that browsers and push services use.
struct PKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;

PKey p256_generate();
// Nothing when the bytes are not a point on the curve.
PKey p256_public_key(const std::string& raw_point);
// A key pair from its private scalar (32 bytes) and its public point.
PKey p256_key_pair(const std::string& private_scalar, const std::string& raw_point);
std::string p256_raw_point(EVP_PKEY* key);
// The shared secret (the x coordinate, 32 bytes).
std::optional<std::string> p256_ecdh(EVP_PKEY* own, EVP_PKEY* peer);
