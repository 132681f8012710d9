#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// FNV-1a over bytes: stable across runs and builds, unlike std::hash, so it
// may name files on disk.
struct FnvHash {
    std::uint64_t h = 1469598103934665603ull;

    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // The bytes of a plain value (no padding inside).
    template <class T>
    void add(const T& v) {
        bytes(&v, sizeof v);
    }
    // A text with its length, so "ab" + "c" differs from "a" + "bc".
    void text(std::string_view s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
};

}  // namespace platform
