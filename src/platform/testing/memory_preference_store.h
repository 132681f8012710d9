#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/preference_store.h"

namespace platform::testing {

// The preference store in memory; save() is counted so tests can check that
// every write saves.
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::int32_t get_int(const std::string& key, std::int32_t fallback) override;
    std::string get_string(const std::string& key, const std::string& fallback) override;
    void set_int(const std::string& key, std::int32_t value) override;
    void set_string(const std::string& key, const std::string& value) override;
    bool has_key(const std::string& key) override { return values_.count(key) != 0; }
    void delete_key(const std::string& key) override { values_.erase(key); }
    void save() override { ++saves; }
    PreferenceStatus status() override { return condition; }

    int saves = 0;
    // What status() reports; tests set it to play a damaged or full store.
    PreferenceStatus condition;

private:
    std::map<std::string, std::variant<std::int32_t, std::string>> values_;
};

}  // namespace platform::testing
