#include "platform/fnv_hash.h"

#include <gtest/gtest.h>

namespace {

using platform::FnvHash;
using platform::FnvHash128;
using platform::uint128;

constexpr uint128 U128(std::uint64_t alto, std::uint64_t bajo) { return (uint128(alto) << 64) | bajo; }

// The published FNV-1a vectors: the names on disk must never drift.
TEST(FnvHash, MatchesThePublishedVectors) {
    EXPECT_EQ(FnvHash{}.raw("").h, 0xcbf29ce484222325ull);
    EXPECT_EQ(FnvHash{}.raw("a").h, 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(FnvHash{}.raw("foobar").h, 0x85944171f73967e8ull);
    EXPECT_TRUE(FnvHash128{}.raw("").h == U128(0x6c62272e07bb0142ull, 0x62b821756295c58dull));
    EXPECT_TRUE(FnvHash128{}.raw("a").h == U128(0xd228cb696f1a8cafull, 0x78912b704e4a8964ull));
}

TEST(FnvHash, TextsCarryTheirLength) {
    FnvHash juntos, separados;
    juntos.text("ab");
    juntos.text("c");
    separados.text("a");
    separados.text("bc");
    EXPECT_NE(juntos.h, separados.h);
    // Plain bytes do not, which is what FNV-1a of the whole text means.
    EXPECT_EQ(FnvHash{}.raw("ab").raw("c").h, FnvHash{}.raw("abc").h);
}

}  // namespace
