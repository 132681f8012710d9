/*
 * Makes, imports and uses P-256 keys through OpenSSL's parameter interface. Imported bytes are
 * packed into a parameter list, from_params() builds a key from it, and checked() lets the key
 * through only if its public point is valid. A failure comes back as a null key, an empty string
 * or nullopt, depending on the function, and each key handed out is owned by its PKey.
 */
#include "p256.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/param_build.h>

namespace {

constexpr size_t kPointSize = 65;

struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// `selection` tells OpenSSL which parts to take from `params`: the public key alone or the whole
// pair. `params` is only read during the call and stays the caller's.
PKey from_params(OSSL_PARAM* params, int selection) {
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, selection, params) <= 0) {
        return nullptr;
    }
    return PKey(key);
}

// fromdata takes a point as it is given; the check puts it on the curve.
PKey checked(PKey key) {
    if (!key) return nullptr;
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx || EVP_PKEY_public_check(ctx.get()) != 1) return nullptr;
    return key;
}

}  // namespace

PKey p256_generate() { return PKey(EVP_EC_gen("P-256")); }

PKey p256_public_key(const std::string& raw_point) {
    // The size test comes first, so the first byte is there to read. A compressed point, 33 bytes
    // starting with 0x02 or 0x03, is turned away.
    if (raw_point.size() != kPointSize || raw_point[0] != 0x04) return nullptr;
    // A writable array, because the construct call takes a plain char pointer; its length argument
    // of 0 makes OpenSSL measure the string. The list only points at this array and at
    // `raw_point`, so both must live until the key is built.
    char group[] = "prime256v1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<char*>(raw_point.data()),
                                          raw_point.size()),
        OSSL_PARAM_construct_end()};
    return checked(from_params(params, EVP_PKEY_PUBLIC_KEY));
}

// The two halves must belong together: checked() validates the public point and does not compare
// it with the scalar.
PKey p256_key_pair(const std::string& private_scalar, const std::string& raw_point) {
    if (raw_point.size() != kPointSize || private_scalar.size() != 32) return nullptr;
    // The scalar is read as a big-endian number.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> d(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(private_scalar.data()), 32, nullptr), BN_free);
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!d || !build ||
        !OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
        !OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, raw_point.data(), raw_point.size()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, d.get())) {
        return nullptr;
    }
    // The builder keeps references to what was pushed, and the data is copied only here. `d` and
    // `raw_point` must therefore stay alive up to this call.
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                   OSSL_PARAM_free);
    if (!params) return nullptr;
    return checked(from_params(params.get(), EVP_PKEY_KEYPAIR));
}

std::string p256_raw_point(EVP_PKEY* key) {
    std::string out(kPointSize, '\0');
    // OpenSSL reports how much it wrote, and anything but 65 bytes is refused, so callers get
    // either a full uncompressed point or an empty string. A null key gives the empty string too.
    size_t length = 0;
    if (!key || EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                                                reinterpret_cast<unsigned char*>(out.data()), out.size(),
                                                &length) != 1 ||
        length != kPointSize) {
        return {};
    }
    return out;
}

std::optional<std::string> p256_ecdh(EVP_PKEY* own, EVP_PKEY* peer) {
    Ctx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
    size_t length = 0;
    // The derive call without a buffer only asks for the size; the second one writes the secret
    // and sets the length actually used. The peer has to be set before either.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_derive_set_peer(ctx.get(), peer) <= 0 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &length) <= 0) {
        return std::nullopt;
    }
    std::string secret(length, '\0');
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) <= 0) return std::nullopt;
    secret.resize(length);
    return secret;
}
