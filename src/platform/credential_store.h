#pragma once

#include <optional>
#include <string>

namespace platform {

// Secrets (access tokens) kept encrypted at rest, by name.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual std::optional<std::string> get(const std::string& name) = 0;
    virtual void set(const std::string& name, const std::string& secret) = 0;
    virtual void remove(const std::string& name) = 0;
};

}  // namespace platform
