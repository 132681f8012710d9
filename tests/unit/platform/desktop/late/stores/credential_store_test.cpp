/*
 * Checks the credential store in two settings: with a real Secret Service, and with no session bus
 * to reach, where secrets live in memory only. Both fixtures build on CredentialStoreTestBase,
 * which collects the log in g_log and after each test searches it for the kSecrets. The keyring
 * fixture removes the names its tests took from name(), and the fallback one steers the bus lookup
 * through environment variables that ScopedEnv puts back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/late/stores/secret_credential_store.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using platform::SecretCredentialStore;
using namespace std::string_literals;

std::vector<std::string> g_log;
void capture_log(const std::string& line) { g_log.push_back(line); }

// Covers a plain token, quotes with characters beyond ASCII, a zero byte inside, and 4,096
// characters. The s suffix keeps all three bytes of "a\0b", which would otherwise end at the "a".
// None may be empty, as an empty string is found in any log line.
const std::vector<std::string> kSecrets = {
    "eyJhbGciOiJIUzI1NiJ9.token-abc.123",
    "contraseña con espacios y \"comillas\" 'simples' 👼",
    "a\0b"s,
    std::string(4096, 'z'),
};

// Catches the log and checks, after every test, that no secret reached it.
class CredentialStoreTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        platform::set_log_sink(capture_log);
    }
    void TearDown() override {
        platform::set_log_sink(nullptr);
        for (const auto& line : g_log)
            for (const auto& secret : kSecrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // Counts lines, not occurrences: each comparison adds 0 or 1.
    int count_logged(const std::string& part) const {
        int n = 0;
        for (const auto& line : g_log) n += line.find(part) != std::string::npos;
        return n;
    }
};

// Against the real Secret Service: the test run puts these inside a private
// session bus with an unlocked keyring.
class KeyringCredentialStore : public CredentialStoreTestBase {
protected:
    void TearDown() override {
        // Runs before the base TearDown, so what these removals log is searched for secrets too.
        for (const auto& name : used_) store_.remove(name);
        // Without a keyring the store falls back to memory and most of these tests would still
        // pass; this check is what shows that the real service was used.
        EXPECT_EQ(count_logged("unavailable"), 0) << "the keyring was not reached";
        CredentialStoreTestBase::TearDown();
    }
    // For "token" in process 4321 this gives "velunora-test-4321-token". The name is noted before
    // use, so it is cleaned up even when the test fails.
    std::string name(const std::string& base) {
        used_.push_back("velunora-test-" + std::to_string(getpid()) + "-" + base);
        return used_.back();
    }

    SecretCredentialStore store_;
    std::vector<std::string> used_;
};

TEST_F(KeyringCredentialStore, SecretsRoundTripUnderTheirOwnNames) {
    // Everything is written before anything is read, so a secret that landed under another's name
    // would show. used_ keeps the order of the calls, hence used_[i] belongs to kSecrets[i].
    for (std::size_t i = 0; i < kSecrets.size(); ++i) store_.set(name(std::to_string(i)), kSecrets[i]);
    for (std::size_t i = 0; i < kSecrets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store_.get(used_[i]), kSecrets[i]);
    }
}

TEST_F(KeyringCredentialStore, OverwriteReplacesAndRemoveForgets) {
    auto token = name("token");
    store_.set(token, kSecrets[0]);
    store_.set(token, kSecrets[1]);
    EXPECT_EQ(store_.get(token), kSecrets[1]);
    store_.remove(token);
    EXPECT_EQ(store_.get(token), std::nullopt);
    // Removing a name that is already gone must do no harm.
    store_.remove(token);
    EXPECT_EQ(store_.get(token), std::nullopt);
}

TEST_F(KeyringCredentialStore, MissingNameGivesNothing) { EXPECT_EQ(store_.get(name("never-set")), std::nullopt); }

TEST_F(KeyringCredentialStore, SecretOutlivesTheStoreObject) {
    auto token = name("kept");
    // Each statement makes a new store, so the value can only come from the keyring.
    SecretCredentialStore().set(token, kSecrets[0]);
    EXPECT_EQ(SecretCredentialStore().get(token), kSecrets[0]);
    SecretCredentialStore().remove(token);
    EXPECT_EQ(SecretCredentialStore().get(token), std::nullopt);
}

// Sets or unsets one environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* var, const char* value) : var_(var) {
        // Copied into a string, because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(var)) old_ = old;
        value ? setenv(var, value, 1) : unsetenv(var);
    }
    // A variable that didn't exist before is unset again, not left empty.
    ~ScopedEnv() { old_ ? setenv(var_, old_->c_str(), 1) : unsetenv(var_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* var_;
    std::optional<std::string> old_;
};

class CredentialStoreFallback : public CredentialStoreTestBase {
protected:
    void SetUp() override {
        CredentialStoreTestBase::SetUp();
        std::string tmpl = ::testing::TempDir() + "velunora-bus-XXXXXX";
        // mkdtemp replaces the X's inside the string itself, so dir_ is taken from it only
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        CredentialStoreTestBase::TearDown();
    }
    fs::path dir_;
};

TEST_F(CredentialStoreFallback, WithoutSecretServiceKeepsSecretsInMemoryAndWarnsOnce) {
    struct Case {
        const char* what;
        std::string bus_address;  // empty: unset
    };
    const std::vector<Case> cases = {
        {"bus socket missing", "unix:path=" + (dir_ / "missing" / "bus").string()},
        {"no bus address", ""},
    };
    // With no address GLib would look here, then try to launch a bus for the display.
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.c_str());
    ScopedEnv display("DISPLAY", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.bus_address.empty() ? nullptr : c.bus_address.c_str());
        // Emptied for each case, so that the counts below cover this case alone.
        g_log.clear();
        auto start = std::chrono::steady_clock::now();
        {
            SecretCredentialStore store;
            EXPECT_EQ(store.get("token"), std::nullopt);
            store.set("token", kSecrets[0]);
            EXPECT_EQ(store.get("token"), kSecrets[0]);
            store.set("token", kSecrets[1]);
            store.set("other", kSecrets[2]);
            EXPECT_EQ(store.get("token"), kSecrets[1]);
            store.remove("token");
            EXPECT_EQ(store.get("token"), std::nullopt);
            EXPECT_EQ(store.get("other"), kSecrets[2]);
        }
        // A new store must not see "other", which the one just destroyed still held.
        EXPECT_EQ(SecretCredentialStore().get("other"), std::nullopt) << "kept for the run only, nowhere else";
        // A hang guard, far above the real time: a blocking call would sit on the bus' 25 s timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // Two stores were used, the one in the block and the temporary after it. The first took
        // nine calls and still warned once.
        EXPECT_EQ(count_logged("credential store unavailable"), 2) << "one warning per store";
        EXPECT_EQ(count_logged("kept for this run only"), 2);
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << "nothing written where secrets could be read";
}

}  // namespace
