#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What the user should be told about the store: its earlier file was
// damaged and replaced by a fresh one (holding what could still be read),
// or what is written now does not reach the disk; read_only when the file
// was read but is not written at all this run (a read-only folder, a full
// disk), so what is shown is the stored progress.
struct PreferenceStatus {
    bool was_reset = false;
    bool saving = true;
    bool read_only = false;
};

// The persisted key-value store of integers and strings. A key holds one
// kind at a time; reading a missing key (or a key of the other kind) gives
// the reader's default. save() makes every value written so far durable.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::int32_t get_int(const std::string& key, std::int32_t fallback) = 0;
    virtual std::string get_string(const std::string& key, const std::string& fallback) = 0;
    virtual void set_int(const std::string& key, std::int32_t value) = 0;
    virtual void set_string(const std::string& key, const std::string& value) = 0;
    virtual bool has_key(const std::string& key) = 0;
    virtual void delete_key(const std::string& key) = 0;
    virtual void save() = 0;
    virtual PreferenceStatus status() { return {}; }
};

}  // namespace platform
