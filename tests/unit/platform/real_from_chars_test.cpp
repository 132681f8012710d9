#include "platform/real_from_chars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The stand-in must read exactly what std::from_chars reads, and stop where
// it stops: the browser build relies on it for script numbers and SVG sizes.
template <class T>
void expect_same(const std::string& text) {
    SCOPED_TRACE(text);
    T expected = 7, got = 7;
    auto e = std::from_chars(text.data(), text.data() + text.size(), expected);
    auto g = platform::real_from_chars_fallback(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(int(g.ec), int(e.ec));
    EXPECT_EQ(g.ptr - text.data(), e.ptr - text.data());
    if (e.ec == std::errc()) {
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got));
        else EXPECT_EQ(got, expected);
    }
}

const char* const kTexts[] = {"12", "12.5px", "-3.25e2in", "0.1", ".5", "5.", "1e", "1e+3x", "  12", "+12", "-",
                              "", "abc", "0x10", "-0x1p3", "inf", "-infinity", "nan", "1e999", "1,5", "3in"};

TEST(RealFromChars, ReadsAndStopsWhereTheStandardOneDoes) {
    for (const char* t : kTexts) {
        expect_same<float>(t);
        expect_same<double>(t);
    }
}

}  // namespace
