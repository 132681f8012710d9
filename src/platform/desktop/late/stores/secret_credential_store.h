#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace platform {

// Secrets in the desktop keyring (the Secret Service on the session bus),
// one item per name in the default collection. When no keyring can be
// reached, or a keyring call fails, the store keeps secrets in memory for
// the rest of the run, logging one warning; it never writes a secret
// anywhere else and never logs one.
class SecretCredentialStore : public CredentialStore {
public:
    SecretCredentialStore() = default;
    SecretCredentialStore(const SecretCredentialStore&) = delete;
    SecretCredentialStore& operator=(const SecretCredentialStore&) = delete;

    std::optional<std::string> get(const std::string& name) override;
    void set(const std::string& name, const std::string& secret) override;
    void remove(const std::string& name) override;

private:
    enum class State { unknown, keyring, memory };

    bool use_keyring();  // checks the bus on first use
    void fall_back(const std::string& reason);

    State state_ = State::unknown;
    std::map<std::string, std::string> memory_;
    std::mutex mutex_;
};

}  // namespace platform
