// The pieces of the server's Web Push reminders: the next reminder's time,
// the checks on what a page sends, the message encryption and the VAPID key.

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include "base64url.h"
#include "p256.h"
#include "push_encryption.h"
#include "push_subscription.h"
#include "reminder_time.h"
#include "vapid_key.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string b64(const std::string& text) { return base64url_decode(text).value(); }

unsigned days(std::initializer_list<int> list) {
    unsigned out = 0;
    for (int d : list) out |= 1u << d;
    return out;
}

// 2030-01-07 is a Monday; times are UTC seconds.
constexpr int64_t kMonday = 1893974400;
constexpr int64_t kHour = 3600, kDay = 86400;

TEST(PushNextReminder, FollowsTheWeekdaysInTheSubscriptionsOffset) {
    struct Case {
        const char* what;
        ReminderTimes times;
        int64_t after;
        int64_t expected;
    };
    const Case cases[] = {
        {"later the same day", {days({1}), 9, 30, 0}, kMonday + 8 * kHour, kMonday + 9 * kHour + 30 * 60},
        {"past today: the next listed day", {days({1, 3}), 9, 0, 0}, kMonday + 10 * kHour, kMonday + 2 * kDay + 9 * kHour},
        {"past today, only today listed: a week on", {days({1}), 9, 0, 0}, kMonday + 10 * kHour, kMonday + 7 * kDay + 9 * kHour},
        {"at the very second: the next one", {days({1}), 9, 0, 0}, kMonday + 9 * kHour, kMonday + 7 * kDay + 9 * kHour},
        {"Saturday to Sunday", {days({0}), 9, 0, 0}, kMonday - 2 * kDay + 12 * kHour, kMonday - kDay + 9 * kHour},
        // 21:30 on a Monday in UTC-5 is 02:30 on Tuesday in UTC.
        {"west of UTC, past midnight in UTC", {days({1}), 21, 30, -300}, kMonday + 20 * kHour, kMonday + kDay + 2 * kHour + 30 * 60},
        // 01:00 on a Tuesday in UTC+3 is 22:00 on Monday in UTC, and it is
        // already Tuesday there at 21:30 UTC on Monday.
        {"east of UTC, before midnight in UTC", {days({2}), 1, 0, 180}, kMonday + 21 * kHour, kMonday + 22 * kHour},
        {"east of UTC, local weekday already the next", {days({1}), 9, 0, 180}, kMonday + 22 * kHour, kMonday + 7 * kDay + 6 * kHour},
        {"every day, late evening", {0x7f, 23, 59, 0}, kMonday + 23 * kHour + 59 * 60 + 1, kMonday + kDay + 23 * kHour + 59 * 60},
        {"no day listed", {0, 9, 0, 0}, kMonday, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_reminder(c.times, c.after), c.expected) << c.what;
    }
}

// A browser's keys, from the example of RFC 8291.
constexpr const char* kP256dh = "BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4";
constexpr const char* kAuth = "BTBZMqHH6r4Tts7J_aSIgg";

json body(const std::string& endpoint) {
    return {{"subscription", {{"endpoint", endpoint}, {"expirationTime", nullptr}, {"keys", {{"p256dh", kP256dh}, {"auth", kAuth}}}}},
            {"reminders", {{"days", {1, 2, 3}}, {"hour", 9}, {"minute", 5}, {"utcOffsetMinutes", 60}}}};
}

TEST(PushSubscriptionCheck, TakesOnlyPushServicesOnHttpsPort443) {
    struct Case {
        std::string endpoint;
        bool loopback_rule;
        bool allowed;
    };
    const Case cases[] = {
        {"https://push.example.net/send/abc", false, true},
        {"https://push.example.net:443/send/abc?x=1", false, true},
        {"https://push.example.net:8443/send/abc", false, false},
        {"https://push.example.net:443x/send", false, false},
        {"http://push.example.net/send/abc", false, false},
        {"https://push.example.net", false, false},
        {"https://10.0.0.1/send", false, false},
        {"https://127.0.0.1/send", false, false},
        {"https://localhost/send", false, false},
        {"https://[::1]/send", false, false},
        {"https://user@push.example.net/send", false, false},
        {"https://push.example.net/send abc", false, false},
        {"https://push.example.net/send#x", false, false},
        {"https://-bad.example.net/send", false, false},
        {"ftp://push.example.net/send", false, false},
        {"https://push.example.net/" + std::string(2030, 'a'), false, false},
        // The tests' push service, only with the test switch.
        {"http://127.0.0.1:8123/push/a", false, false},
        {"http://127.0.0.1:8123/push/a", true, true},
        {"http://127.0.0.1:99999/push/a", true, false},
        {"http://127.0.0.1/push/a", true, false},
        {"http://127.0.0.1:8123@evil.example/push", true, false},
        {"http://127.0.0.10:8123/push/a", true, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(push_endpoint_allowed(c.endpoint, {c.loopback_rule}, error), c.allowed) << c.endpoint << ": " << error;
        EXPECT_EQ(parse_push_subscription(body(c.endpoint).dump(), {c.loopback_rule}, error).has_value(), c.allowed)
            << c.endpoint;
    }
}

TEST(PushSubscriptionCheck, RefusesEveryFieldOutOfShape) {
    std::string error;
    auto good = parse_push_subscription(body("https://push.example.net/a").dump(), {}, error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->times.days, days({1, 2, 3}));
    EXPECT_EQ(good->times.hour, 9);
    EXPECT_EQ(good->times.minute, 5);
    EXPECT_EQ(good->times.utc_offset_minutes, 60);
    EXPECT_EQ(good->p256dh, kP256dh);

    struct Case {
        const char* what;
        json::json_pointer at;
        json value;
    };
    std::string off_curve = b64(kP256dh);
    off_curve[64] = static_cast<char>(off_curve[64] ^ 1);
    const Case cases[] = {
        {"p256dh of 64 bytes", json::json_pointer("/subscription/keys/p256dh"), base64url_encode(b64(kP256dh).substr(0, 64))},
        {"p256dh off the curve", json::json_pointer("/subscription/keys/p256dh"), base64url_encode(off_curve)},
        {"p256dh compressed", json::json_pointer("/subscription/keys/p256dh"), base64url_encode("\x02" + b64(kP256dh).substr(1, 32))},
        {"p256dh padded", json::json_pointer("/subscription/keys/p256dh"), std::string(kP256dh) + "="},
        {"p256dh in plain base64", json::json_pointer("/subscription/keys/p256dh"), "BCVxsr7N+eNgVRqvHtD0zTZsEc6/VV/JvLexhqUzORcxaOzi6/AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4"},
        {"auth of 15 bytes", json::json_pointer("/subscription/keys/auth"), base64url_encode(std::string(15, 'a'))},
        {"auth not a string", json::json_pointer("/subscription/keys/auth"), 16},
        {"endpoint not a string", json::json_pointer("/subscription/endpoint"), json::array()},
        {"no days", json::json_pointer("/reminders/days"), json::array()},
        {"day 7", json::json_pointer("/reminders/days"), {1, 7}},
        {"day -1", json::json_pointer("/reminders/days"), {-1}},
        {"a day twice", json::json_pointer("/reminders/days"), {2, 2}},
        {"a day as text", json::json_pointer("/reminders/days"), {"1"}},
        {"eight days", json::json_pointer("/reminders/days"), {0, 1, 2, 3, 4, 5, 6, 0}},
        {"hour 24", json::json_pointer("/reminders/hour"), 24},
        {"hour 9.5", json::json_pointer("/reminders/hour"), 9.5},
        {"minute -1", json::json_pointer("/reminders/minute"), -1},
        {"minute 60", json::json_pointer("/reminders/minute"), 60},
        {"offset past UTC+14", json::json_pointer("/reminders/utcOffsetMinutes"), 841},
        {"offset past UTC-14", json::json_pointer("/reminders/utcOffsetMinutes"), -841},
        {"offset huge", json::json_pointer("/reminders/utcOffsetMinutes"), 18446744073709551615ull},
        {"reminders not an object", json::json_pointer("/reminders"), "lunes"},
    };
    for (const Case& c : cases) {
        json b = body("https://push.example.net/a");
        b[c.at] = c.value;
        EXPECT_FALSE(parse_push_subscription(b.dump(), {}, error)) << c.what;
    }
    for (const char* missing : {"/subscription/keys/p256dh", "/subscription/keys/auth", "/subscription/endpoint",
                                "/reminders/hour", "/reminders/minute", "/reminders/utcOffsetMinutes", "/reminders/days"}) {
        json b = body("https://push.example.net/a");
        const json::json_pointer at(missing);
        b[at.parent_pointer()].erase(at.back());
        EXPECT_FALSE(parse_push_subscription(b.dump(), {}, error)) << "without " << missing;
    }
    EXPECT_FALSE(parse_push_subscription("not json", {}, error));
    EXPECT_FALSE(parse_push_unsubscription(R"({"endpoint": 3})", error));
    EXPECT_EQ(parse_push_unsubscription(R"({"endpoint": "https://push.example.net/a"})", error), "https://push.example.net/a");
}

TEST(PushEncryption, MatchesThePublishedExample) {
    const PushSealing sealing{b64("yfWPiYE-n46HLnH0KqZOF1fJJU3MYrct3AELtAQ-oRw"),
                              b64("BP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A8"),
                              b64("DGv6ra1nlYgDCS1FRnbzlw")};
    const auto message =
        encrypt_push_message("When I grow up, I want to be a watermelon", {b64(kP256dh), b64(kAuth)}, &sealing);
    ASSERT_TRUE(message);
    EXPECT_EQ(base64url_encode(*message),
              "DGv6ra1nlYgDCS1FRnbzlwAAEABBBP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A_"
              "yl95bQpu6cVPTpK4Mqgkf1CXztLVBSt2Ks3oZwbuwXPXLWyouBWLVWGNWQexSgSxsj_Qulcy4a-fN");
    // Without fixed values every message has its own salt and key.
    const auto a = encrypt_push_message("{}", {b64(kP256dh), b64(kAuth)});
    const auto b = encrypt_push_message("{}", {b64(kP256dh), b64(kAuth)});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->substr(0, 16), b->substr(0, 16));
    EXPECT_NE(a->substr(21, 65), b->substr(21, 65));
    EXPECT_FALSE(encrypt_push_message("{}", {b64(kP256dh).substr(0, 64), b64(kAuth)}));
}

class PushKey : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velunora-push-key-" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PushKey, IsMadeOnceReadableOnlyByTheServerAndKept) {
    const fs::path file = dir_ / "push-key.pem";
    const VapidKey made = VapidKey::load_or_create(file);
    struct stat st{};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(VapidKey::load_or_create(file).public_key(), made.public_key());
    EXPECT_EQ(b64(made.public_key()).size(), 65u);
    EXPECT_EQ(b64(made.public_key())[0], '\x04');
    // A damaged key stops the start instead of being replaced: a new key
    // would leave every browser's subscription unusable.
    std::ofstream(file, std::ios::trunc) << "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    EXPECT_THROW(VapidKey::load_or_create(file), std::runtime_error);
}

TEST_F(PushKey, SignsATokenThatItsPublicKeyVerifies) {
    const VapidKey key = VapidKey::load_or_create(dir_ / "push-key.pem");
    const std::string header = key.authorization(origin_of("https://push.example.net:443/send/abc"),
                                                 "mailto:push@velunora.invalid", 1894003200);
    const std::string prefix = "vapid t=";
    ASSERT_EQ(header.rfind(prefix, 0), 0u) << header;
    const size_t k = header.find(", k=");
    ASSERT_NE(k, std::string::npos);
    EXPECT_EQ(header.substr(k + 4), key.public_key());
    const std::string token = header.substr(prefix.size(), k - prefix.size());
    const size_t dot1 = token.find('.'), dot2 = token.rfind('.');
    const json claims = json::parse(b64(token.substr(dot1 + 1, dot2 - dot1 - 1)));
    EXPECT_EQ(claims, (json{{"aud", "https://push.example.net"}, {"exp", 1894003200}, {"sub", "mailto:push@velunora.invalid"}}));
    EXPECT_EQ(json::parse(b64(token.substr(0, dot1)))["alg"], "ES256");

    // r || s, back to DER for OpenSSL's verify.
    const std::string raw = b64(token.substr(dot2 + 1));
    ASSERT_EQ(raw.size(), 64u);
    ECDSA_SIG* sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int der_length = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    PKey public_key = p256_public_key(b64(key.public_key()));
    ASSERT_TRUE(public_key);
    auto verifies = [&](const std::string& input) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const int ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, public_key.get()) == 1 &&
                       EVP_DigestVerify(ctx, der, static_cast<size_t>(der_length),
                                        reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
        EVP_MD_CTX_free(ctx);
        return ok;
    };
    EXPECT_TRUE(verifies(token.substr(0, dot2)));
    EXPECT_FALSE(verifies(token.substr(0, dot2) + "x"));
    OPENSSL_free(der);
}

}  // namespace
