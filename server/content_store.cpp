/*
 * Loads three JSON lists from disk, checks their shape and turns them into ready answer bodies.
 * Loading reads, checks and then serialises; a fault throws, so no half-checked store is returned.
 * Level and message bodies are fixed at that point, while theme bodies depend on the address a
 * client used and are built on first request, under a mutex, in a small cache.
 */
#include "content_store.h"

#include <fstream>
#include <initializer_list>
#include <stdexcept>

#include "json_reply.h"

using json = nlohmann::ordered_json;

namespace {

json read_json(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

[[noreturn]] void fault(const std::filesystem::path& file, const std::string& where, const std::string& what) {
    throw std::runtime_error(file.string() + ": " + where + ": " + what);
}

// Must run before the checks that index an object: `at` would throw an error without the file's
// name, and `[]` on a const object with the key absent is undefined.
void require_members(const std::filesystem::path& file, const std::string& where, const json& object,
                     std::initializer_list<const char*> members) {
    if (!object.is_object()) fault(file, where, "is not an object");
    for (const char* name : members) {
        if (!object.contains(name)) fault(file, where, std::string("has no \"") + name + "\"");
    }
}

void require_string(const std::filesystem::path& file, const std::string& where, const json& object,
                    const char* name) {
    if (!object.at(name).is_string()) fault(file, where, std::string("\"") + name + "\" is not a string");
}

// Faults carry positions counted from 0, so the second audio of the first theme reads "theme 0,
// audio 1". The ids and flags need only be present; their types are not checked.
void check_themes(const std::filesystem::path& file, const json& themes) {
    if (!themes.is_array() || themes.empty()) fault(file, "top level", "is not a non-empty array");
    for (size_t t = 0; t < themes.size(); ++t) {
        const std::string where = "theme " + std::to_string(t);
        const json& theme = themes[t];
        require_members(file, where, theme, {"id", "name", "description", "flagactive", "audios"});
        require_string(file, where, theme, "name");
        require_string(file, where, theme, "description");
        if (!theme["audios"].is_array()) fault(file, where, "\"audios\" is not an array");
        for (size_t a = 0; a < theme["audios"].size(); ++a) {
            const std::string at = where + ", audio " + std::to_string(a);
            const json& audio = theme["audios"][a];
            require_members(file, at, audio, {"id", "theme_id", "name", "description", "flagactive", "audio"});
            for (const char* name : {"name", "description", "audio"}) require_string(file, at, audio, name);
        }
    }
}

void check_levels(const std::filesystem::path& file, const json& levels) {
    if (!levels.is_array() || levels.empty()) fault(file, "top level", "is not a non-empty array");
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string where = "level " + std::to_string(i);
        require_members(file, where, levels[i], {"feather"});
        if (!levels[i]["feather"].is_number_integer()) fault(file, where, "\"feather\" is not an integer");
    }
}

void check_messages(const std::filesystem::path& file, const json& messages) {
    if (!messages.is_array() || messages.empty()) fault(file, "top level", "is not a non-empty array");
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::string where = "message " + std::to_string(i);
        require_members(file, where, messages[i], {"id", "message"});
        if (!messages[i]["id"].is_number_integer()) fault(file, where, "\"id\" is not an integer");
        require_string(file, where, messages[i], "message");
    }
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` cannot loop for
    // ever. `from` must not be empty, as an empty string matches at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

ContentStore ContentStore::load(const std::filesystem::path& content_dir) {
    const std::filesystem::path dir = content_dir / "server";
    ContentStore store;

    const auto theme_file = dir / "theme.json";
    store.themes_ = read_json(theme_file);
    check_themes(theme_file, store.themes_);

    const auto level_file = dir / "level.json";
    store.levels_ = read_json(level_file);
    check_levels(level_file, store.levels_);

    const auto message_file = dir / "message.json";
    store.messages_ = read_json(message_file);
    check_messages(message_file, store.messages_);
    store.level_reply_ = data_body(store.levels_);
    store.message_reply_ = data_body(store.messages_);
    return store;
}

json ContentStore::themes(const std::string& base_address) const {
    json themes = themes_;
    for (json& theme : themes) {
        for (json& audio : theme["audios"]) {
            audio["audio"] = replace_all(audio["audio"].get<std::string>(), kServerPlaceholder, base_address);
        }
    }
    return themes;
}

std::shared_ptr<const std::string> ContentStore::theme_reply(const std::string& base_address) const {
    // The address comes from the request's Host; a client naming a new one
    // each time must not grow the store without end.
    constexpr size_t kKeptAddresses = 16;
    // Held while the body is built too, so two workers asking for the same new address do not both
    // serialise it; other theme requests wait meanwhile.
    std::lock_guard lock(theme_replies_->mutex);
    auto& kept = theme_replies_->by_address;
    if (auto found = kept.find(base_address); found != kept.end()) return found->second;
    auto body = std::make_shared<const std::string>(data_body(themes(base_address)));
    // Drops the entry first in string order, not the oldest. A request still holding that body
    // keeps it alive through its shared_ptr, and a dropped address is simply built again when next
    // asked for.
    if (kept.size() >= kKeptAddresses) kept.erase(kept.begin());
    kept.emplace(base_address, body);
    return body;
}
