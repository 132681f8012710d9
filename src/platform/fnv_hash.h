#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

using uint128 = unsigned __int128;

template <class Word>
struct FnvParameters;
template <>
struct FnvParameters<std::uint64_t> {
    static constexpr std::uint64_t offset = 14695981039346656037ull;
    static constexpr std::uint64_t prime = 1099511628211ull;
};
template <>
struct FnvParameters<uint128> {
    static constexpr uint128 offset = (uint128(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
    static constexpr uint128 prime = (uint128(1) << 88) + 0x13b;
};

// FNV-1a over bytes: stable across runs and builds, unlike std::hash, so it
// may name files on disk.
template <class Word>
struct BasicFnvHash {
    Word h = FnvParameters<Word>::offset;

    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * FnvParameters<Word>::prime;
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
    // The bytes of a text alone, as the plain FNV-1a of it.
    BasicFnvHash& raw(std::string_view s) {
        bytes(s.data(), s.size());
        return *this;
    }
};

using FnvHash = BasicFnvHash<std::uint64_t>;
using FnvHash128 = BasicFnvHash<uint128>;

}  // namespace platform
