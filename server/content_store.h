#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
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

    // The API's answer bodies ({"status": "ok", "data": ...}), serialised once:
    // the lists never change while the server runs, so a request costs a copy
    // of bytes. The theme list's is kept for each base address it was asked
    // for (a handful at most), from any worker thread.
    std::shared_ptr<const std::string> theme_reply(const std::string& base_address) const;
    const std::string& level_reply() const { return level_reply_; }
    const std::string& message_reply() const { return message_reply_; }

    static constexpr const char* kServerPlaceholder = "{servidor}";

private:
    nlohmann::ordered_json themes_;
    nlohmann::ordered_json levels_;
    nlohmann::ordered_json messages_;
    std::string level_reply_;
    std::string message_reply_;
    // Filled on demand; unique_ptr keeps the store movable.
    struct ThemeReplies {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<const std::string>> by_address;
    };
    std::unique_ptr<ThemeReplies> theme_replies_ = std::make_unique<ThemeReplies>();
};
