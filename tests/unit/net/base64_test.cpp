/*
 * Checks Base64 in both directions against fixed pairs, both directly and through the
 * MiServicioData wrappers, and then the repair of malformed UTF-8. Decoding yields an optional, so
 * rejected text gives nullopt and stays distinct from a valid empty result.
 */
#include "net/base64.h"

#include <gtest/gtest.h>

#include "net/mi_servicio_data.h"
#include "net/texto_utf8.h"

namespace {

TEST(Base64, VectoresDelEstandar) {
    struct Caso {
        std::string bytes, texto;
    } casos[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},  // the last two letters of the alphabet
        {"ñ", "w7E="},        // UTF-8: two bytes
    };
    for (const auto& c : casos) {
        EXPECT_EQ(base64::Codificar(c.bytes), c.texto);
        EXPECT_EQ(base64::Decodificar(c.texto), c.bytes) << c.texto;
    }
    EXPECT_EQ(MiServicioData::CodificarEnBase64("Ángel"), "w4FuZ2Vs");
    EXPECT_EQ(MiServicioData::DecodificarEnBase64("w4FuZ2Vs"), "Ángel");
    // Wrapped lines, as some servers send them.
    EXPECT_EQ(base64::Decodificar("Zm9v\r\nYmFy\n"), "foobar");
}

// The cases cover missing padding, a lone letter that cannot fill a byte, padding too early or
// followed by more data, and the "-" and "_" of the URL alphabet.
TEST(Base64, LoQueNoEsBase64SeRechaza) {
    for (const char* texto : {"Zg=", "Zm9", "Z===", "====", "Zg==Zm8=", "Zm9v!A==", "Zm-v", "Zm_v", "=Zm9"})
        EXPECT_EQ(base64::Decodificar(texto), std::nullopt) << texto;
    EXPECT_EQ(MiServicioData::DecodificarEnBase64("{\"a\":1}"), std::nullopt);
}

TEST(TextoUtf8, LoMalFormadoSeReemplaza) {
    // U+FFFD in UTF-8. A valid but unfinished prefix such as E2 98 gives one of these, while bytes
    // that can start nothing valid give one each.
    const std::string r = "\xEF\xBF\xBD";
    struct Caso {
        std::string bytes, texto;
    } casos[] = {
        {"Meditación ☀ 𝄞", "Meditación ☀ 𝄞"},
        {"caf\xE9", "caf" + r},                     // Latin-1
        {"\xC3", r},                                 // cut short
        {"\xC0\xAF", r + r},                         // overlong
        {"\xED\xA0\x80", r + r + r},                 // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},         // past U+10FFFF
        {"\xE2\x98x", r + "x"},                      // three-byte start, then a letter
    };
    for (const auto& c : casos) EXPECT_EQ(TextoUtf8(c.bytes), c.texto);
}

}  // namespace
