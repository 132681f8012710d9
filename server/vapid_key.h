#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "p256.h"

// The server's application-server key for Web Push (VAPID, RFC 8292): a P-256
// key pair kept as a PEM file that only the server's user may read, made on
// the first start. The private half is never logged.
class VapidKey {
public:
    // Reads the key at `file`, or makes one there when there is none; throws
    // when the file cannot be read or written, or holds no P-256 key (a key
    // made again would orphan every browser's subscription).
    static VapidKey load_or_create(const std::filesystem::path& file);
    // A key held in memory only, for tests.
    static VapidKey from(PKey key);

    // The uncompressed point, base64url: what a page passes to subscribe().
    const std::string& public_key() const { return public_key_; }

    // The value of the Authorization header of a push to `audience` (the
    // endpoint's origin): "vapid t=<ES256 JWT>, k=<public key>".
    std::string authorization(const std::string& audience, const std::string& subject,
                              int64_t expires_unix) const;

private:
    explicit VapidKey(PKey key);
    PKey key_;
    std::string public_key_;
};

// The origin of an https:// or http:// address: scheme, host and any port.
std::string origin_of(const std::string& url);
