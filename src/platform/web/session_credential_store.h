#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace platform {

// Secrets for as long as the page is open, in its memory only: the browser
// offers no store encrypted at rest, so a token is never written to
// IndexedDB or localStorage, and a reload signs in again.
class SessionCredentialStore : public CredentialStore {
public:
    std::optional<std::string> get(const std::string& name) override {
        auto it = secrets_.find(name);
        return it == secrets_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void set(const std::string& name, const std::string& secret) override { secrets_[name] = secret; }
    void remove(const std::string& name) override { secrets_.erase(name); }

private:
    std::map<std::string, std::string> secrets_;
};

}  // namespace platform
