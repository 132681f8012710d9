/*
 * Compares the built-in message list with the server's, checks ids and lengths, and tests the
 * UTF-16 length count those checks rely on. Both files pass through the same conversion, so the
 * comparison is between decoded messages, not raw text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "net/texto_utf8.h"
#include "state/mensajes_angelicales.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string Leer(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The built-in list is what the app shows before its first sync, so it holds
// the server's messages, and both give the screen long ones to scroll.
TEST(ContenidoMensajes, TheBuiltInListAndTheServersHoldTheSameWarmMessages) {
    const fs::path dir(VELUNORA_CONTENT_DIR);
    auto incluida = MensajesAngelicales::Convertir(Leer(dir / "data" / "MensajesAngelicales.json"));
    auto servidor = MensajesAngelicales::Convertir(Leer(dir / "server" / "message.json"), "message");
    ASSERT_TRUE(incluida);
    ASSERT_TRUE(servidor);
    EXPECT_EQ(*incluida, *servidor);
    EXPECT_GE(incluida->size(), 40u);

    std::set<int> ids;
    int largos = 0;
    for (const MensajeAngelical& m : *incluida) {
        SCOPED_TRACE(m.id);
        // insert reports false in `second` when the id is already in the set.
        EXPECT_TRUE(ids.insert(m.id).second) << "repeated id";
        const std::size_t n = LongitudUtf16(m.mensaje);
        EXPECT_GE(n, 40u);
        if (n >= 320) ++largos;
    }
    EXPECT_GE(largos, 3);
}

TEST(ContenidoMensajes, Utf16LengthCountsCharactersNotBytes) {
    struct Caso {
        const char* texto;
        std::size_t unidades;
    } casos[] = {{"", 0}, {"hola", 4}, {"ángel", 5}, {"ñandú", 5}, {"∆", 1}, {"luz 🌟", 6}};
    // The accented "ángel" is 6 bytes but 5 units, while the star lies outside the basic plane and
    // takes two, so "luz 🌟" gives 4 + 2 = 6.
    for (const Caso& c : casos) EXPECT_EQ(LongitudUtf16(c.texto), c.unidades) << c.texto;
}

}  // namespace
