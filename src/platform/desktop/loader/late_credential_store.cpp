/*
 * Passes credential calls on to the late module's store, made by the first call, or serves them
 * from a map when none can be made. store() decides this once, so secrets are never split between
 * the two.
 */
#include "platform/desktop/loader/late_credential_store.h"

#include "platform/desktop/loader/late_backends.h"
#include "platform/desktop/loader/late_module.h"

namespace platform {

LateCredentialStore::LateCredentialStore(LateModule& module) : module_(module) {}

LateCredentialStore::~LateCredentialStore() = default;

CredentialStore* LateCredentialStore::store() {
    // Released on return: the fallback paths lock mutex_ again, which would deadlock if it were
    // still held, and calls into the module's store run without it.
    std::lock_guard lock(mutex_);
    if (!store_ && !unavailable_) {
        if (LateBackends* backends = module_.backends()) store_ = backends->make_credential_store();
        unavailable_ = !store_;
    }
    return store_.get();
}

std::optional<std::string> LateCredentialStore::get(const std::string& name) {
    if (CredentialStore* s = store()) return s->get(name);
    std::lock_guard lock(mutex_);
    auto it = memory_.find(name);
    if (it == memory_.end()) return std::nullopt;
    return it->second;
}

void LateCredentialStore::set(const std::string& name, const std::string& secret) {
    if (CredentialStore* s = store()) return s->set(name, secret);
    std::lock_guard lock(mutex_);
    memory_[name] = secret;
}

void LateCredentialStore::remove(const std::string& name) {
    if (CredentialStore* s = store()) return s->remove(name);
    std::lock_guard lock(mutex_);
    memory_.erase(name);
}

}  // namespace platform
