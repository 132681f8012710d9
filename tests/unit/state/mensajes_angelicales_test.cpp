/*
 * Checks where the angelic messages come from and how one is drawn. A list from the server is
 * converted, cached and stored in the preferences; without a usable one the stored text is tried,
 * then the list shipped with the content. Conversion is all or nothing, so a bad answer leaves
 * both the cached list and the stored text untouched. The cache is static and outlives a test, so
 * ReiniciarCache is called around each test and wherever a new launch is imitated.
 */
#include "state/mensajes_angelicales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/json.h"
#include "platform/resources.h"
#include "platform/testing/test_backend.h"

namespace {

const char* kClave = "VLA_MensajesAngelicales";

// Reads the shipped list straight from the content folder, without the cache or the store, as a
// reference to compare with. A missing or unconvertible file gives an empty vector rather than an
// error, so callers should check the size.
std::vector<MensajeAngelical> Incluida() {
    auto texto = platform::FileResources(VELUNORA_CONTENT_DIR).load_text("MensajesAngelicales");
    return MensajesAngelicales::Convertir(texto.value_or("")).value_or(std::vector<MensajeAngelical>{});
}

// A list in the server's form, with "message" inside a text as well.
const std::string kDelServidor =
    R"([{"id": 7, "message": "Un message del cielo: respira.", "extra": true}, {"id": "8", "message": "Sonríe."}])";

class MensajesAngelicalesTest : public ::testing::Test {
protected:
    // Runs after tb is built and before the test body, so the first read fills the cache from this
    // test's store.
    void SetUp() override { MensajesAngelicales::ReiniciarCache(); }
    void TearDown() override { MensajesAngelicales::ReiniciarCache(); }

    platform::testing::TestBackend tb;
};

TEST_F(MensajesAngelicalesTest, BeforeAnySyncTheBuiltInListIsUsed) {
    const std::vector<MensajeAngelical> incluida = Incluida();
    // Guards the comparison below: if the content folder were not found, two empty lists would
    // compare equal.
    ASSERT_GE(incluida.size(), 40u);
    EXPECT_EQ(MensajesAngelicales::mensajes(), incluida);
    std::set<std::string> textos;
    for (const auto& m : incluida) textos.insert(m.mensaje);
    // The draw is random, so only membership in the list can be checked, repeated to cover more
    // than one pick.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(textos.count(MensajesAngelicales::ObtenerMensajeAngelical()));
    EXPECT_FALSE(tb.preferences.has_key(kClave));
}

TEST_F(MensajesAngelicalesTest, TheServersListIsStoredWithOnlyTheMemberRenamed) {
    // The stored text is rebuilt from the parsed list: the unknown "extra" is dropped, "message"
    // is renamed only as a member name and not inside the text, and the id "8" stays a string in
    // the store although it reads as the number 8.
    MensajesAngelicales::ActualizarDataMensajes(kDelServidor);
    const std::vector<MensajeAngelical> esperada = {{7, "Un message del cielo: respira."}, {8, "Sonríe."}};
    EXPECT_EQ(MensajesAngelicales::mensajes(), esperada);
    // The stored form: the texts as written, under "mensaje".
    EXPECT_EQ(tb.preferences.get_string(kClave, ""),
              R"([{"id":7,"mensaje":"Un message del cielo: respira."},{"id":"8","mensaje":"Sonríe."}])");
    EXPECT_GE(tb.preferences.saves, 1);

    // The next launch reads the stored list, not the built-in one.
    MensajesAngelicales::ReiniciarCache();
    EXPECT_EQ(MensajesAngelicales::mensajes(), esperada);
    for (int i = 0; i < 20; ++i) {
        const std::string m = MensajesAngelicales::ObtenerMensajeAngelical();
        EXPECT_TRUE(m == esperada[0].mensaje || m == esperada[1].mensaje) << m;
    }
}

TEST_F(MensajesAngelicalesTest, AnAnswerThatDoesNotConvertKeepsTheListAndTheStoredText) {
    // One bad element refuses the whole list, even after a good one. Among the rows are an id too
    // large for 32 bits, a fractional id and bytes that are not UTF-8. The last two rows nest
    // 200000 arrays, once as the elements and once inside an ignored member, and must be refused
    // without exhausting the stack.
    const std::string casos[] = {
        "",
        "not json",
        "[]",
        "{}",
        "null",
        R"({"data": []})",
        "[1, 2]",
        R"([{"id": 1}])",
        R"([{"message": "sin número"}])",
        R"([{"id": "uno", "message": "x"}])",
        R"([{"id": 99999999999, "message": "x"}])",
        R"([{"id": 1.5, "message": "x"}])",
        R"([{"id": 1, "message": ""}])",
        R"([{"id": 1, "message": 5}])",
        R"([{"id": 1, "message": "bueno"}, {"id": 2}])",
        R"([{"id": 1, "message": "bueno"}, null])",
        "[{\"id\": 1, \"message\": \"\xff\xfe\"}]",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
        // Nested deeper than any writer's stack would go.
        "[" + std::string(200000, '[') + std::string(200000, ']') + "]",
        R"([{"id": 1, "message": "bueno", "x": )" + std::string(200000, '[') + std::string(200000, ']') + "}]",
    };
    // A good list goes in first, so that "unchanged" means something other than the built-in list
    // or an empty store.
    MensajesAngelicales::ActualizarDataMensajes(kDelServidor);
    const std::string guardada = tb.preferences.get_string(kClave, "");
    const std::vector<MensajeAngelical> buena = MensajesAngelicales::mensajes();
    for (const std::string& c : casos) {
        // Cut to 60 bytes, because the deeply nested rows are some 400000 characters long.
        SCOPED_TRACE(c.substr(0, 60));
        MensajesAngelicales::ActualizarDataMensajes(c);
        EXPECT_EQ(MensajesAngelicales::mensajes(), buena);
        EXPECT_EQ(tb.preferences.get_string(kClave, ""), guardada);
    }
}

TEST_F(MensajesAngelicalesTest, ABrokenStoredListFallsBackToTheBuiltInOne) {
    for (const char* guardada : {"[]", "{", R"([{"id": 1}])"}) {
        SCOPED_TRACE(guardada);
        // Without this the list cached by the previous round would answer, and the broken text
        // would never be read.
        MensajesAngelicales::ReiniciarCache();
        tb.preferences.set_string(kClave, guardada);
        EXPECT_EQ(MensajesAngelicales::mensajes(), Incluida());
    }
}

// No list at all: nothing to draw from, and still a message and no throw.
TEST_F(MensajesAngelicalesTest, WithoutAnyListAMessageIsStillGiven) {
    struct SinDatos : platform::Resources {
        std::optional<std::string> load_text(const std::string&) override { return std::nullopt; }
        std::string file_path(const std::string&) override { return {}; }
    } sinDatos;
    // Replaces the global resource source with a local object, so it must be put back before the
    // function ends or the pointer would dangle. The checks in between are EXPECT, which lets a
    // failing run still reach that line.
    platform::services().resources = &sinDatos;
    tb.preferences.set_string(kClave, "[]");
    EXPECT_TRUE(MensajesAngelicales::mensajes().empty());
    EXPECT_FALSE(MensajesAngelicales::ObtenerMensajeAngelical().empty());
    platform::services().resources = &tb.resources;
}

// The draw takes the engine's random source, so a run whose engine is
// seeded alike (a script's) shows the same messages in the same order.
TEST_F(MensajesAngelicalesTest, TheDrawFollowsTheEnginesSeed) {
    auto sorteos = [this](std::uint32_t semilla) {
        tb.engine.seed_random(semilla);
        std::vector<std::string> r;
        for (int i = 0; i < 8; ++i) r.push_back(MensajesAngelicales::ObtenerMensajeAngelical());
        return r;
    };
    // A list of one message would give the same eight draws for any seed, and the last comparison
    // could not hold.
    ASSERT_GT(Incluida().size(), 4u);
    EXPECT_EQ(sorteos(3), sorteos(3));
    EXPECT_NE(sorteos(3), sorteos(4));
}

}  // namespace
