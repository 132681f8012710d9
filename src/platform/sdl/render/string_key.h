#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Hash and equality that let string-keyed maps be searched with a
// string_view, so the draw path looks textures up without allocating.
struct StringKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct StringKeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

}  // namespace platform
