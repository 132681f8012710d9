/*
 * Merges server theme lists into the authored catalogue and checks which values change, which stay
 * and what gets stored. The tests build JSON with the lista_temas helpers, spoil or adjust it,
 * hand it over as text and then read the theme records and the test backend's preferences. Two
 * pieces of state matter: the static DatosJuego cache and the accepted text under VLM_Data.
 * Resetting the cache leaves the preferences alone, so a reset followed by a read acts as a new
 * launch. Records must be fetched again after a merge.
 */
#include "catalogue/data_meditaciones.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "catalogue/foto_tema.h"
#include "catalogue/lista_temas.h"
#include "platform/testing/test_backend.h"
#include "state/datos_juego.h"

using platform::Json;
namespace lt = lista_temas;

namespace {

class Catalogo : public ::testing::Test {
protected:
    // The cache is static and outlives a test, so it is dropped on both sides of it. Both resets
    // run while the fixture's test backend exists, since members are built before SetUp and
    // destroyed after TearDown.
    void SetUp() override { DatosJuego::ReiniciarCache(); }
    void TearDown() override { DatosJuego::ReiniciarCache(); }

    // Gives the live cached list, not a copy, so a test that needs the earlier values must take a
    // snapshot before merging.
    std::vector<TemaMeditacion>& temas() { return DatosJuego::ObtenerTemas(); }
    void Fusionar(const Json& lista) { DatosJuego::ActualizarDataMeditaciones(lista.dump()); }

    platform::testing::TestBackend tb;
};

TEST_F(Catalogo, AuthoredAssetLoadsWithItsPicturesAndBothKindsOfTheme) {
    const char* titulos[] = {"Respiración consciente", "Calma interior", "Sueño reparador", "Gratitud", "Amor propio",
                             "Conexión angelical"};
    ASSERT_EQ(temas().size(), 6u);
    std::set<std::string> ids, claves;
    // Both have to end up true; otherwise the asset would hold one kind of theme and the unlocking
    // checks below would cover a single branch.
    bool secuencial = false, libre = false;
    for (std::size_t i = 0; i < temas().size(); ++i) {
        TemaMeditacion& t = temas()[i];
        SCOPED_TRACE(t.titulo);
        // Picture names count from 1 while the index counts from 0: index 0 expects
        // img/temas/tema1_portada.svg.
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(t.titulo, titulos[i]);
        EXPECT_FALSE(t.subtitulo.empty());
        EXPECT_FALSE(t.previewSubtitulo.empty());
        EXPECT_TRUE(ids.insert(t.id).second) << "repeated theme id " << t.id;
        EXPECT_EQ(t.preview.resource, "img/temas/tema" + n + "_portada.svg");
        EXPECT_EQ(t.fondo.resource, "img/temas/tema" + n + "_fondo.svg");
        EXPECT_FALSE(tb.resources.file_path(t.preview.resource).empty()) << t.preview.resource;
        EXPECT_FALSE(tb.resources.file_path(t.fondo.resource).empty()) << t.fondo.resource;
        // Fatal on purpose, because elements 0 and 1 are indexed further down.
        ASSERT_GE(t.meditaciones.size(), 3u);
        for (Meditacion& m : t.meditaciones) {
            EXPECT_FALSE(m.nombre.empty());
            EXPECT_FALSE(m.descripcion.empty());
            EXPECT_EQ(m.temaID, t.id);
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the address has this prefix.
            EXPECT_EQ(m.urlAudio.rfind("http://127.0.0.1:8080/media/", 0), 0u) << m.urlAudio;
            // The ids are joined without a separator, so "1" + "12" and "11" + "2" would both give
            // "112". The set spans the whole catalogue to catch such a clash between themes.
            EXPECT_TRUE(claves.insert(m.temaID + m.id).second) << "stored keys of " << m.nombre << " are shared";
        }
        // A sequential theme opens its first meditation only; a free one all.
        (t._desbloqueado ? secuencial : libre) = true;
        EXPECT_TRUE(t.meditaciones[0].desbloqueado());
        EXPECT_EQ(t.meditaciones[1].desbloqueado(), !t._desbloqueado);
    }
    EXPECT_TRUE(secuencial);
    EXPECT_TRUE(libre);
    // The same address twice shows that a second read returns the cached list instead of building
    // another.
    EXPECT_EQ(&DatosJuego::ObtenerTemas(), &temas());
    EXPECT_EQ(tb.preferences.saves, 0);
}

TEST_F(Catalogo, ServerListMergesByPositionIgnoringExtraElements) {
    const std::vector<FotoTema> asset = Fotos(temas());
    // Seven themes meet six authored ones, so the seventh has no position to go to. The edits then
    // leave index 1 without meditations and give index 2, whose id is 13, a fourth one.
    Json lista = lt::Lista(7, 3);
    lista[1]["audios"] = Json::array();
    lista[2]["audios"].push_back(lt::Audio("13", "4", 1));
    lista[3]["name"] = 42;  // a name that is not a string
    Fusionar(lista);

    ASSERT_EQ(temas().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const TemaMeditacion& t = temas()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(t.id, std::to_string(11 + i));
        // A name of the wrong type gives an empty title and the merge goes on; a missing name, by
        // contrast, makes it fail.
        EXPECT_EQ(t.titulo, i == 3 ? "" : "Tema " + t.id);
        EXPECT_EQ(t.subtitulo, "Descripción del tema " + t.id);
        // Pictures and the preview subtitle stay the authored ones.
        EXPECT_EQ(t.previewSubtitulo, asset[i].previewSubtitulo);
        EXPECT_EQ(t.preview.resource, asset[i].preview);
        EXPECT_EQ(t.fondo.resource, asset[i].fondo);
        // The meditation list takes the server's length, even zero, unlike the theme list, which
        // keeps its six entries.
        const std::size_t n = i == 1 ? 0 : i == 2 ? 4 : 3;
        ASSERT_EQ(t.meditaciones.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            const Meditacion& m = t.meditaciones[k];
            EXPECT_EQ(m.id, std::to_string(k + 1));
            EXPECT_EQ(m.temaID, t.id);
            EXPECT_EQ(m.nombre, "Meditación " + t.id + "." + m.id);
            EXPECT_EQ(m.descripcion, "Descripción " + t.id + "." + m.id);
            EXPECT_EQ(m.urlAudio, "http://127.0.0.1:8080/media/" + t.id + "/" + m.id + ".mp3");
        }
    }
}

TEST_F(Catalogo, FlagactiveConvertsForThemesAndMeditations) {
    struct Caso {
        const char* flag;
        std::optional<bool> encendido;  // nothing: cannot be converted
    };
    // 4294967296 and 4294967297 would narrow to 0 and 1 through a plain 32-bit read.
    const Caso casos[] = {
        {"1", true},        {"\"1\"", true}, {"true", true},   {"2", false},  {"0", false},
        {"false", false},   {"null", false}, {"\"0\"", false}, {"-1", false}, {"4294967296", {}},
        {"4294967297", {}}, {"1.0", {}},     {"\"sí\"", {}},   {"[1]", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.flag);
        DatosJuego::ReiniciarCache();
        Json lista = lt::Lista();
        // Theme 0 takes the flag itself; theme 2 (sequential) gives it to its
        // second meditation, behind a first one flagged 0.
        lista[0]["flagactive"] = Json::parse(c.flag);
        lista[2]["audios"][0]["flagactive"] = 0;
        lista[2]["audios"][1]["flagactive"] = Json::parse(c.flag);
        // The reset above does not clear the preferences, so text stored by an earlier case is
        // still there and is merged again by this read. The value before is therefore captured,
        // not assumed to be empty.
        const std::string idAntes = temas()[0].id, guardadaAntes = tb.preferences.get_string("VLM_Data", "");
        Fusionar(lista);

        if (!c.encendido) {
            // Nothing merged and nothing stored: the list before stays.
            EXPECT_EQ(temas()[0].id, idAntes);
            EXPECT_EQ(tb.preferences.get_string("VLM_Data", ""), guardadaAntes);
            continue;
        }
        EXPECT_EQ(temas()[0]._desbloqueado, *c.encendido);
        // A sequential theme keeps each meditation's own flag; a free one opens all.
        EXPECT_EQ(temas()[0].meditaciones[1].desbloqueado(), !*c.encendido);
        EXPECT_EQ(temas()[2].meditaciones[1].desbloqueado(), *c.encendido);
        // Being first does not open a meditation by itself: flagged 0 in a sequential theme, it
        // stays closed.
        EXPECT_FALSE(temas()[2].meditaciones[0].desbloqueado());
    }
}

TEST_F(Catalogo, IntegerIdentifiersGiveTheirDigitsAndFormTheStoredKeys) {
    Json lista = lt::Lista();
    lista[0]["id"] = 7;
    // The second meditation has a null id, which converts to an empty string and does not fail the
    // merge.
    lista[0]["audios"] = Json::array({lt::Audio(7, 12, 1), lt::Audio(7, nullptr, 0)});
    Fusionar(lista);

    TemaMeditacion& t = temas()[0];
    EXPECT_EQ(t.id, "7");
    EXPECT_EQ(t.meditaciones[0].temaID, "7");
    EXPECT_EQ(t.meditaciones[0].id, "12");
    EXPECT_EQ(t.meditaciones[1].id, "");
    t.meditaciones[0].setCompletado(true);
    t.DesbloquearSiguienteMeditacion(t.meditaciones[0]);
    // Theme "7" and meditation "12" give the suffix 712. The meditation unlocked next has an empty
    // id, so its key ends in the theme id alone. The default -1 tells a missing key from a stored
    // 0.
    EXPECT_EQ(tb.preferences.get_int("VLA_Meditacion_Completado712", -1), 1);
    EXPECT_EQ(tb.preferences.get_int("VLA_Meditacion_Desbloqueado7", -1), 1);
}

TEST_F(Catalogo, StoredAvailabilityWinsOverALaterFlagOfZero) {
    Json lista = lt::Lista();
    // The theme has to be sequential here: a free one opens its meditations anyway and would hide
    // the stored value.
    ASSERT_EQ(lista[0]["flagactive"], 1);
    Fusionar(lista);
    // A pointer, so that it can be aimed at the current records again after the second merge.
    std::vector<Meditacion>* m = &temas()[0].meditaciones;
    EXPECT_TRUE((*m)[0].desbloqueado());
    EXPECT_FALSE((*m)[1].desbloqueado());

    (*m)[0].setCompletado(true);
    temas()[0].DesbloquearSiguienteMeditacion((*m)[0]);
    EXPECT_TRUE((*m)[1].desbloqueado());
    EXPECT_FALSE((*m)[2].desbloqueado());

    Fusionar(lista);  // the server still says 0 for the second one
    m = &temas()[0].meditaciones;
    // Read the field before calling desbloqueado(): the merge has just set it from the flag 0, and
    // the call finds the stored value and writes it back into the field, as the third check shows.
    EXPECT_FALSE((*m)[1]._desbloqueado);
    EXPECT_TRUE((*m)[1].desbloqueado());
    EXPECT_TRUE((*m)[1]._desbloqueado);
    EXPECT_TRUE((*m)[0].completado());
    EXPECT_FALSE((*m)[1].completado());
}

TEST_F(Catalogo, AFailedMergeKeepsTheFailingThemeAndTheRestWhole) {
    struct Caso {
        const char* nombre;
        std::function<void(Json&)> estropear;
        std::size_t fusionados;  // themes that take the new values
    };
    // The count equals the index of the first theme that cannot be converted. A fault in the last
    // meditation of theme 4 still gives 4, so a theme is replaced only once its meditations have
    // converted too.
    const Caso casos[] = {
        {"not an array",
         [](Json& l) {
             l = Json{{"data", l}};
         },
         0},
        {"too short", [](Json& l) { l.erase(l.begin() + 3, l.end()); }, 3},
        {"element not an object", [](Json& l) { l[2] = "tema"; }, 2},
        {"theme without name", [](Json& l) { l[2].erase("name"); }, 2},
        {"theme without id", [](Json& l) { l[2].erase("id"); }, 2},
        {"theme without audios", [](Json& l) { l[2].erase("audios"); }, 2},
        {"audios not an array", [](Json& l) { l[2]["audios"] = Json::object(); }, 2},
        {"theme flag not a number", [](Json& l) { l[2]["flagactive"] = "sí"; }, 2},
        {"theme flag a fraction", [](Json& l) { l[2]["flagactive"] = 1.0; }, 2},
        {"last meditation without audio", [](Json& l) { l[4]["audios"][2].erase("audio"); }, 4},
        {"meditation without theme_id", [](Json& l) { l[4]["audios"][0].erase("theme_id"); }, 4},
        {"meditation not an object", [](Json& l) { l[5]["audios"][1] = nullptr; }, 5},
        {"meditation flag an array", [](Json& l) { l[1]["audios"][1]["flagactive"] = Json::array({1}); }, 1},
        {"audio not a string", [](Json& l) { l[0]["audios"][0]["audio"] = 3; }, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosJuego::ReiniciarCache();
        const std::vector<FotoTema> antes = Fotos(temas());
        Json buena = lt::Lista(), mala = buena;
        c.estropear(mala);
        const std::string texto = mala.dump();

        // The result is false even when earlier themes did take new values; failure does not mean
        // that nothing changed.
        EXPECT_FALSE(DatosJuego::datosMeditaciones().Actualizar(texto));
        const std::vector<FotoTema> despues = Fotos(temas());

        DataMeditaciones esperado(temas());  // the good list on a copy, for the new values
        ASSERT_TRUE(esperado.Actualizar(buena.dump()));
        for (std::size_t i = 0; i < antes.size(); ++i) {
            SCOPED_TRACE(i);
            // With "too short", themes 0 to 2 must equal the new values and 3 to 5 the snapshot.
            EXPECT_EQ(despues[i], i < c.fusionados ? FotoTema(esperado.temasMeditaciones()[i]) : antes[i]);
        }
    }
}

TEST_F(Catalogo, OnlyAListThatConvertsIsStoredAndItIsMergedAgainAtTheNextLaunch) {
    const std::string mala = "[{\"name\": \"incompleto\"}]";
    // Saves are compared with a count taken just before, so earlier writes do not matter.
    const int guardados = tb.preferences.saves;
    DatosJuego::ActualizarDataMeditaciones(mala);
    EXPECT_EQ(tb.preferences.get_string("VLM_Data", ""), "");
    EXPECT_EQ(tb.preferences.saves, guardados);
    EXPECT_EQ(temas()[0].titulo, "Respiración consciente");

    const std::string buena = lt::Lista().dump();
    const int antesDeLaBuena = tb.preferences.saves;
    DatosJuego::ActualizarDataMeditaciones(buena);
    EXPECT_EQ(tb.preferences.get_string("VLM_Data", ""), buena);
    EXPECT_EQ(tb.preferences.saves, antesDeLaBuena + 1);

    DatosJuego::ReiniciarCache();  // a new launch
    EXPECT_EQ(temas()[0].titulo, "Tema 11");
    EXPECT_EQ(temas()[5].meditaciones.size(), 3u);
    // Only the server's list is stored, so the pictures come from the authored asset again after
    // the launch.
    EXPECT_EQ(temas()[5].preview.resource, "img/temas/tema6_portada.svg");
}

TEST_F(Catalogo, ACatalogueMissingOnAFirstReadMergesTheListJustStored) {
    // Nothing read the catalogue yet: the first read merges the stored text,
    // then the update merges it again, to the same result.
    DatosJuego::ActualizarDataMeditaciones(lt::Lista().dump());
    // Merging by position overwrites, so the second pass adds no entries: index 2 holds 11 + 2.
    EXPECT_EQ(temas()[2].id, "13");
}

}  // namespace
