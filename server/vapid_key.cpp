/*
 * Keeps one P-256 signing key across restarts and builds the Authorization value of a Web Push
 * request from it. load_or_create reads the PEM file or, when there is none, writes a fresh key
 * and reads the file again, so the key in use is the one on disk. authorization encodes a JWT
 * header and claims, has es256_signature sign that text, and appends the public key, which the
 * constructor encoded once.
 */
#include "vapid_key.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/pem.h>

#include "base64url.h"

namespace {

struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Null means only that the file does not exist. Any other failure throws, so load_or_create never
// takes an unreadable or damaged key for a missing one.
PKey read_pem(const std::filesystem::path& file) {
    std::unique_ptr<FILE, FileClose> in(std::fopen(file.c_str(), "r"));
    if (!in) {
        if (errno == ENOENT) return nullptr;
        throw std::runtime_error("cannot read the push key " + file.string() + ": " + std::strerror(errno));
    }
    PKey key(PEM_read_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    char group[32] = {};
    size_t length = 0;
    // "prime256v1" is OpenSSL's name for P-256. A key without a group, such as RSA, fails at the
    // parameter call and is refused the same way.
    if (!key || EVP_PKEY_get_utf8_string_param(key.get(), "group", group, sizeof group, &length) != 1 ||
        std::string(group) != "prime256v1") {
        throw std::runtime_error("the push key " + file.string() + " is not a P-256 private key in PEM");
    }
    return key;
}

// Written whole under a name of its own, then linked into place: a server
// starting beside this one at the same moment either finds no file or the
// whole key, and only the first key made is ever used.
void write_new(const std::filesystem::path& file, EVP_PKEY* key) {
    std::error_code ec;
    // The error is ignored here: if the folder is still missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".new-" + std::to_string(getpid());
    // The mode is given at creation, so a new file is not readable by other users even for a
    // moment.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write the push key " + temporary.string() + ": " + std::strerror(errno));
    // From here the stream owns fd and closes it; only when fdopen fails must it be closed by
    // hand.
    std::unique_ptr<FILE, FileClose> out(fdopen(fd, "w"));
    if (!out) {
        ::close(fd);
        throw std::runtime_error("cannot write the push key " + temporary.string());
    }
    // The order counts: fflush moves the text from the stream's buffer to the kernel, and fsync
    // then puts it on disk, before the key gets its final name.
    const bool written = PEM_write_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
                         std::fflush(out.get()) == 0 && fsync(fd) == 0;
    out.reset();
    // link fails with EEXIST when the name is taken, where a rename would replace a key that
    // another server may already be using.
    const bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
    // Saved at once, because unlink may overwrite errno.
    const int link_error = errno;
    ::unlink(temporary.c_str());
    if (!written) throw std::runtime_error("cannot write the push key " + temporary.string());
    // EEXIST is no failure: the other key stands, and load_or_create reads it next.
    if (!linked && link_error != EEXIST) {
        throw std::runtime_error("cannot put the push key at " + file.string() + ": " + std::strerror(link_error));
    }
}

std::string es256_signature(EVP_PKEY* key, const std::string& input) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) != 1) {
        throw std::runtime_error("cannot sign the push token");
    }
    // The first call gave only an upper bound for the DER size; the second sets `length` to the
    // bytes really written, and that is what gets parsed.
    std::string der(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &length,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
        throw std::runtime_error("cannot sign the push token");
    }
    // JWS wants r and s side by side, 32 bytes each, not OpenSSL's DER.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length)),
                                                              ECDSA_SIG_free);
    if (!sig) throw std::runtime_error("cannot sign the push token");
    std::string raw(64, '\0');
    // Pads with leading zeros to 32 bytes. Without that, an r of 31 bytes would leave its half
    // misaligned and the signature would not verify.
    BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    return raw;
}

}  // namespace

// key_ must stay declared before public_key_: members are initialized in that order, and the
// public key is taken from key_ after the move.
VapidKey::VapidKey(PKey key) : key_(std::move(key)), public_key_(base64url_encode(p256_raw_point(key_.get()))) {}

VapidKey VapidKey::from(PKey key) { return VapidKey(std::move(key)); }

VapidKey VapidKey::load_or_create(const std::filesystem::path& file) {
    if (PKey key = read_pem(file)) return VapidKey(std::move(key));
    PKey fresh = p256_generate();
    if (!fresh) throw std::runtime_error("cannot make a push key");
    write_new(file, fresh.get());
    // Read back even after a successful write, since another server's key may have won the name.
    PKey key = read_pem(file);
    if (!key) throw std::runtime_error("the push key " + file.string() + " vanished");
    return VapidKey(std::move(key));
}

std::string VapidKey::authorization(const std::string& audience, const std::string& subject,
                                    int64_t expires_unix) const {
    const std::string header = base64url_encode(R"({"typ":"JWT","alg":"ES256"})");
    const std::string claims =
        base64url_encode(nlohmann::ordered_json{{"aud", audience}, {"exp", expires_unix}, {"sub", subject}}.dump());
    // The signature covers the encoded text exactly as it is sent, so both parts are built once
    // and reused below.
    const std::string input = header + "." + claims;
    return "vapid t=" + input + "." + base64url_encode(es256_signature(key_.get(), input)) + ", k=" + public_key_;
}

std::string origin_of(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    // The search starts past "://" so that its slashes do not count; with https that is from
    // position 8. Without a path, find gives npos and the whole address is kept.
    std::string origin = url.substr(0, url.find('/', scheme + 3));
    // The default port is no part of an origin as browsers write it.
    if (origin.starts_with("https://") && origin.ends_with(":443")) origin.resize(origin.size() - 4);
    return origin;
}
