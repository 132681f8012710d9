/*
 * Checks the capped JSON parser at its limits of depth and size, and the reason it gives for a
 * refusal. Nested texts go through both the parser and the list reader, which must accept and
 * refuse the same ones. The size test passes caps of its own, small enough to count by hand.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <string>

#include "net/lista_sincronizada.h"

namespace {

using platform::JsonRefusal;

std::string Arrays(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }
std::string Objects(int depth) {
    std::string s = "1";
    for (int i = 0; i < depth; ++i) s = "{\"a\":" + s + "}";
    return s;
}

// The cap is a number of levels: exactly that many is a value, one more is not.
TEST(JsonCapped, TakesExactlyTheDepthCapAndRefusesOneMore) {
    // The row that joins both helpers puts 31 levels side by side in one array: 1 + 31 = 32 deep,
    // so siblings do not add up.
    const int cap = 32;
    struct Case {
        std::string text;
        JsonRefusal why;
    } cases[] = {
        {Arrays(cap), JsonRefusal::None},
        {Arrays(cap + 1), JsonRefusal::TooDeep},
        {Objects(cap), JsonRefusal::None},
        {Objects(cap + 1), JsonRefusal::TooDeep},
        {"[" + Objects(cap - 1) + "," + Arrays(cap - 1) + "]", JsonRefusal::None},
        // Brackets inside strings are text, escaped quotes included.
        {"[\"\\\"" + std::string(100, '[') + "\"]", JsonRefusal::None},
        {Arrays(100000), JsonRefusal::TooDeep},
        {"{\"a\":", JsonRefusal::NotJson},
        {"", JsonRefusal::NotJson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // Starting from NotJson, an accepted row passes only if the parser writes None itself.
        JsonRefusal why = JsonRefusal::NotJson;
        auto json = platform::parse_json_capped(c.text, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(json.has_value(), c.why == JsonRefusal::None);
        // The lists are read under the same caps.
        EXPECT_EQ(ListaSincronizada::Leer(c.text, "prueba").has_value(), c.why == JsonRefusal::None);
    }
}

TEST(JsonCapped, TakesExactlyTheSizeCapAndRefusesOneByteMore) {
    JsonRefusal why = JsonRefusal::None;
    // The text is exactly 6 bytes; below, the trailing space makes 7, so blanks count too.
    EXPECT_TRUE(platform::parse_json_capped("[1, 2]", &why, {6, 4}));
    EXPECT_EQ(why, JsonRefusal::None);
    EXPECT_FALSE(platform::parse_json_capped("[1, 2] ", &why, {6, 4}));
    EXPECT_EQ(why, JsonRefusal::TooLarge);
}

}  // namespace
