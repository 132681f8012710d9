/*
 * Keeps integers and strings in one map, where the last write to a key decides both its value and
 * its type.
 */
#include "platform/testing/memory_preference_store.h"

namespace platform::testing {

std::int32_t MemoryPreferenceStore::get_int(const std::string& key, std::int32_t fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // get_if gives null for the other type, so a mismatch reads like a missing key: after
    // set_string("a", "5"), get_int("a", 0) returns 0.
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

std::string MemoryPreferenceStore::get_string(const std::string& key, const std::string& fallback) {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void MemoryPreferenceStore::set_int(const std::string& key, std::int32_t value) { values_[key] = value; }
void MemoryPreferenceStore::set_string(const std::string& key, const std::string& value) { values_[key] = value; }

}  // namespace platform::testing
