/*
 * Seals one push message for one browser. The recipient's public point and a sender key give a
 * shared secret, two rounds of key derivation turn it into a content key and a nonce, and the text
 * is encrypted as a single record behind a plain header. `fixed` replaces both random inputs, the
 * key pair and the salt, so equal input then gives an equal body. A step that reports failure ends
 * in nullopt, so no partial body is returned.
 */
#include "push_encryption.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "p256.h"

namespace {

// Written into the header and also the cap on the text: 4096 - 1 - 16 leaves at most 4079 bytes.
constexpr uint32_t kRecordSize = 4096;

std::string hmac_sha256(const std::string& key, const std::string& data) {
    unsigned char out[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

// HKDF-SHA256 with an output of at most one block, which is all Web Push asks.
std::string hkdf(const std::string& salt, const std::string& ikm, const std::string& info, size_t length) {
    const std::string prk = hmac_sha256(salt, ikm);
    // The byte 0x01 is HKDF's counter for its first block. Only that block is made, so `length`
    // must not exceed 32.
    return hmac_sha256(prk, info + '\x01').substr(0, length);
}

std::optional<std::string> aes128gcm(const std::string& key, const std::string& nonce, const std::string& plaintext) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // GCM output is as long as its input, and the 16-byte tag goes behind it: 10 bytes in give 26
    // out.
    std::string out(plaintext.size() + 16, '\0');
    int length = 0, last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The cipher is chosen first without key or nonce, because the nonce length has to be set
    // before the nonce is loaded. The tag can be read only after the final call.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &length, reinterpret_cast<const unsigned char*>(plaintext.data()),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + length, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, o + length + last) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(length + last) + 16);
    return out;
}

}  // namespace

std::optional<std::string> encrypt_push_message(const std::string& plaintext, const PushRecipient& to,
                                                const PushSealing* fixed) {
    if (to.auth.size() != 16) return std::nullopt;
    // One record: the text, its delimiter and the tag must fit in it.
    if (plaintext.size() + 1 + 16 > kRecordSize) return std::nullopt;
    PKey peer = p256_public_key(to.p256dh);
    if (!peer) return std::nullopt;
    PKey own = fixed ? p256_key_pair(fixed->private_scalar, fixed->public_point) : p256_generate();
    if (!own) return std::nullopt;
    const std::string own_point = p256_raw_point(own.get());
    std::string salt(16, '\0');
    if (fixed) {
        salt = fixed->salt;
    } else if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), 16) != 1) {
        return std::nullopt;
    }
    // Covers both ways of getting here: a fixed salt may have any length, and p256_raw_point()
    // answers an empty string on failure.
    if (salt.size() != 16 || own_point.empty()) return std::nullopt;
    const auto shared = p256_ecdh(own.get(), peer.get());
    if (!shared) return std::nullopt;

    // The length 14 is one more than the visible text, so the terminating zero byte goes into the
    // info; 28 and 24 below do the same. The recipient's point comes before the sender's, and the
    // browser must use the same order to reach the same key.
    const std::string key_info = std::string("WebPush: info", 14) + to.p256dh + own_point;
    // The authentication secret is the salt of this round; the message's own salt enters only in
    // the two derivations below.
    const std::string ikm = hkdf(to.auth, *shared, key_info, 32);
    const std::string cek = hkdf(salt, ikm, std::string("Content-Encoding: aes128gcm", 28), 16);
    const std::string nonce = hkdf(salt, ikm, std::string("Content-Encoding: nonce", 24), 12);
    // 0x02 ends the last (and only) record, with no padding after it.
    const auto sealed = aes128gcm(cek, nonce, plaintext + '\x02');
    if (!sealed) return std::nullopt;

    std::string body = salt;
    // Most significant byte first: 4096 becomes 00 00 10 00.
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>((kRecordSize >> shift) & 0xff));
    // The key length takes a single byte, 65 here, so the header is 16 + 4 + 1 + 65 = 86 bytes
    // before the ciphertext.
    body.push_back(static_cast<char>(own_point.size()));
    body += own_point;
    body += *sealed;
    return body;
}
