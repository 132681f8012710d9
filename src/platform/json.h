#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// JSON values: integers are 64-bit, member order is kept where it matters.
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Text from outside (a server's lists, the social network's answers) is read
// under these caps before anything recursive touches it: a copy or a dump of
// a value recurses once per level, so a deep enough answer ends the process.
constexpr std::size_t kJsonMaxBytes = 4u << 20;
// The app's answers are a few levels deep; their values at most a few more.
constexpr int kJsonMaxDepth = 32;

enum class JsonRefusal { None, TooLarge, TooDeep, NotJson };

struct JsonLimits {
    std::size_t max_bytes = kJsonMaxBytes;
    int max_depth = kJsonMaxDepth;
};

// The value of `text`, or nothing, with the reason in `why`, when it is
// larger or nested deeper than `limits` allow, or not JSON.
std::optional<Json> parse_json_capped(std::string_view text, JsonRefusal* why = nullptr, JsonLimits limits = {});

// Nesting of arrays and objects stays within `max_depth` (strings skipped).
bool json_depth_within(std::string_view text, int max_depth);

}  // namespace platform
