#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace platform {

class LateModule;

// The keyring store of the late module, made on first use (which loads the
// module if it is not loaded yet). Without the module, secrets are kept in
// memory for the rest of the run, as the keyring store itself does when no
// keyring answers.
class LateCredentialStore : public CredentialStore {
public:
    explicit LateCredentialStore(LateModule& module);
    ~LateCredentialStore() override;
    LateCredentialStore(const LateCredentialStore&) = delete;
    LateCredentialStore& operator=(const LateCredentialStore&) = delete;

    std::optional<std::string> get(const std::string& name) override;
    void set(const std::string& name, const std::string& secret) override;
    void remove(const std::string& name) override;

private:
    // The module's store, or nullptr when there is none (then under mutex_
    // the memory map serves).
    CredentialStore* store();

    LateModule& module_;
    std::mutex mutex_;
    std::unique_ptr<CredentialStore> store_;
    bool unavailable_ = false;
    std::map<std::string, std::string> memory_;
};

}  // namespace platform
