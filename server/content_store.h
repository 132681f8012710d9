#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

// The authored lists the API serves: themes with their audios, level rewards and
// angelic messages, read once from <content>/server/*.json and checked at start so
// that a broken file stops the server instead of confusing the app.
class ContentStore {
public:
    // Throws std::runtime_error naming the file and the fault.
    static ContentStore load(const std::filesystem::path& content_dir);

    // The theme list with every "{servidor}" in the audio addresses replaced by
    // `base_address` (scheme, host and port, no trailing slash).
    nlohmann::ordered_json themes(const std::string& base_address) const;
    const nlohmann::ordered_json& levels() const { return levels_; }
    const nlohmann::ordered_json& messages() const { return messages_; }

    static constexpr const char* kServerPlaceholder = "{servidor}";

private:
    nlohmann::ordered_json themes_;
    nlohmann::ordered_json levels_;
    nlohmann::ordered_json messages_;
};
