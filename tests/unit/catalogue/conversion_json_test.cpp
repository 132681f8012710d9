/*
 * Checks how ConversionJson turns loosely typed JSON values into texts, flags and integers. Each
 * test runs a table of JSON snippets through the parser and compares the results, with
 * SCOPED_TRACE naming the snippet that failed.
 */
#include "catalogue/conversion_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::Json;

namespace {

TEST(ConversionJson, TextFormOfAnyValue) {
    struct Caso {
        const char* json;
        std::string texto;
    };
    // The quoted 07 keeps its leading zero, and null gives the same empty text as an empty string.
    const Caso casos[] = {
        {"7", "7"},
        {"-3", "-3"},
        {"18446744073709551615", "18446744073709551615"},  // kept unsigned by the reader
        {"\"07\"", "07"},
        {"\"\"", ""},
        {"null", ""},
        {"true", "true"},
        {"1.5", "1.5"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ConversionJson::Texto(Json::parse(c.json)), c.texto);
    }
}

TEST(ConversionJson, NamesTakeOnlyStrings) {
    EXPECT_EQ(ConversionJson::TextoONada(Json("Calma")), "Calma");
    // Unlike Texto, which turns 7 into "7", TextoONada gives an empty text for a number.
    for (const char* otro : {"3", "null", "false", "[\"a\"]", "{\"a\":1}"}) {
        SCOPED_TRACE(otro);
        EXPECT_EQ(ConversionJson::TextoONada(Json::parse(otro)), "");
    }
}

TEST(ConversionJson, FlagsAndIntegersGoThroughTheirTextForm) {
    struct Caso {
        const char* json;
        std::optional<int> bandera;
        std::optional<int> entero;
    };
    // The two columns differ only for true, false and null: as flags they are 1, 0 and 0, as
    // integers they have no value. Spaces around a number and a leading plus are accepted, but a
    // space inside, a decimal point or a value outside 32 bits is not.
    const Caso casos[] = {
        {"1", 1, 1},
        {"0", 0, 0},
        {"2", 2, 2},
        {"-1", -1, -1},
        {"\"1\"", 1, 1},
        {"\" 12 \"", 12, 12},
        {"\"+5\"", 5, 5},
        {"true", 1, std::nullopt},
        {"false", 0, std::nullopt},
        {"null", 0, std::nullopt},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648, -2147483648},
        // Would narrow to 1 or 0 through get<int32_t>().
        {"4294967297", std::nullopt, std::nullopt},
        {"4294967296", std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, std::nullopt},
        {"\"-2147483649\"", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"\"1.0\"", std::nullopt, std::nullopt},
        {"\"uno\"", std::nullopt, std::nullopt},
        {"\"\"", std::nullopt, std::nullopt},
        {"\"-\"", std::nullopt, std::nullopt},
        {"\"1 2\"", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
        {"{}", std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.json);
        const Json v = Json::parse(c.json);
        // Compared as optionals, so a 0 and no value are different results.
        EXPECT_EQ(ConversionJson::Bandera(v), c.bandera);
        EXPECT_EQ(ConversionJson::Entero(v), c.entero);
    }
}

}  // namespace
