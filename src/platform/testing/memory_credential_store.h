/*
 * Holds credentials in a map that lasts only as long as the object; an unknown name reads as
 * nullopt, while a stored empty string comes back as a value, and removing an unknown name does
 * nothing.
 */
#pragma once

#include <map>
#include <string>

#include "platform/credential_store.h"

namespace platform::testing {

class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> get(const std::string& name) override {
        auto it = secrets_.find(name);
        if (it == secrets_.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& name, const std::string& secret) override { secrets_[name] = secret; }
    void remove(const std::string& name) override { secrets_.erase(name); }

private:
    std::map<std::string, std::string> secrets_;
};

}  // namespace platform::testing
