#pragma once

#include <optional>
#include <string>

// One Web Push message body, encrypted for the browser that subscribed
// (RFC 8291: aes128gcm content coding of RFC 8188, one record): salt, record
// size, the sender's one-time public key, then the ciphertext.
struct PushRecipient {
    std::string p256dh;  // the browser's public point, 65 bytes
    std::string auth;    // its authentication secret, 16 bytes
};

// What a message is sealed with, fresh for every message; fixed only by tests
// that compare against published examples.
struct PushSealing {
    std::string private_scalar;  // 32 bytes
    std::string public_point;    // 65 bytes
    std::string salt;            // 16 bytes
};

// Nothing when the recipient's keys are unusable.
std::optional<std::string> encrypt_push_message(const std::string& plaintext, const PushRecipient& to,
                                                const PushSealing* fixed = nullptr);
