#pragma once

#include <nlohmann/json.hpp>

namespace platform {

// JSON values: integers are 64-bit, member order is kept where it matters.
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

}  // namespace platform
