/*
 * Exercises a meditation's stored flags, the test for stale cached audio, and the step by which a
 * theme opens its next meditation. Each fixture brings up a TestBackend, and the tests look at its
 * preference store from two sides: through the record's own methods and through the raw keys. The
 * keys are built from the theme's and the meditation's identifiers, so cases that reuse
 * identifiers have to delete what the one before them stored.
 */
#include "catalogue/meditacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/cache_audio.h"
#include "catalogue/carpeta_datos.h"
#include "catalogue/tema_meditacion.h"
#include "platform/testing/test_backend.h"

namespace {

// Fills the fields directly, so the availability passed here plays the catalogue's part and
// nothing is written to the preferences.
Meditacion Hacer(std::string temaID, std::string id, bool desbloqueado = false) {
    Meditacion m;
    m.temaID = std::move(temaID);
    m.id = std::move(id);
    m._desbloqueado = desbloqueado;
    return m;
}

class MeditacionTest : public ::testing::Test {
protected:
    platform::testing::TestBackend tb;
    // Refers into tb, so it must stay declared after it: members are built in declaration order.
    platform::testing::MemoryPreferenceStore& prefs = tb.preferences;
};

TEST_F(MeditacionTest, FlagsLiveUnderKeysJoinedWithoutSeparator) {
    Meditacion m = Hacer("3", "12");
    EXPECT_FALSE(m.completado());
    EXPECT_FALSE(m.desbloqueado());

    m.setCompletado(true);
    m.setDesbloqueado(true);
    // Theme 3 and meditation 12 join to 312. The fallback of -1 is neither flag value, so a key
    // that was never written cannot pass.
    EXPECT_EQ(prefs.get_int("VLA_Meditacion_Completado312", -1), 1);
    EXPECT_EQ(prefs.get_int("VLA_Meditacion_Desbloqueado312", -1), 1);
    // Two setter calls, two saves: the reads before them must not save anything.
    EXPECT_EQ(prefs.saves, 2);
    EXPECT_TRUE(m.completado());
    EXPECT_TRUE(m._desbloqueado);
}

TEST_F(MeditacionTest, StoredAvailabilityDefaultsToTheCatalogueFlagAndThenWins) {
    struct Caso {
        bool catalogo;
        int guardado;  // -1: nothing stored
        bool esperado;
    };
    // With nothing stored the catalogue's flag decides. Once a value is stored only 1 means open,
    // so a 2 closes even a meditation the catalogue had open.
    const Caso casos[] = {{false, -1, false}, {true, -1, true}, {false, 1, true},
                          {true, 0, false},   {true, 2, false}, {false, 2, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.catalogo << " / " << c.guardado);
        // Every case is theme 5 with meditation 9, hence one key, and the value left by the
        // previous case must go first.
        prefs.delete_key("VLA_Meditacion_Desbloqueado59");
        if (c.guardado >= 0) prefs.set_int("VLA_Meditacion_Desbloqueado59", c.guardado);
        Meditacion m = Hacer("5", "9", c.catalogo);
        EXPECT_EQ(m.desbloqueado(), c.esperado);
        EXPECT_EQ(m._desbloqueado, c.esperado);  // the read brings the record in line
    }
}

// A server that moved to another host (or to https) serves the same files:
// only a new path, or query, is a new file.
TEST_F(MeditacionTest, ACachedFileIsStaleOnlyWhenItsPathChanges) {
    CarpetaDatos carpeta;
    Meditacion m = Hacer("1", "2");
    // The file has to be there, or every case would ask for a download whatever its addresses
    // were.
    ASSERT_TRUE(CacheAudio::Guardar(m.nombreAudioFile(), {0x49, 0x44, 0x33}));
    struct Caso {
        const char* anterior;
        const char* actual;
        bool bajar;
    };
    // Dropping the port changes nothing either. An address with no path counts as a different
    // file, and an empty previous address asks for the download even though a file is cached.
    const Caso casos[] = {
        {"http://127.0.0.1:8080/media/a.mp3", "http://127.0.0.1:8080/media/a.mp3", false},
        {"http://127.0.0.1:8080/media/a.mp3", "https://velunora.example/media/a.mp3", false},
        {"http://viejo:8080/media/a.mp3", "http://nuevo/media/a.mp3", false},
        {"http://127.0.0.1:8080/media/a.mp3", "http://127.0.0.1:8080/media/b.mp3", true},
        {"http://127.0.0.1:8080/media/a.mp3", "https://otro/otra/a.mp3", true},
        {"http://127.0.0.1:8080/media/a.mp3", "http://127.0.0.1:8080/media/a.mp3?v=2", true},
        {"http://127.0.0.1:8080/media/a.mp3", "http://127.0.0.1:8080", true},
        {"", "http://127.0.0.1:8080/media/a.mp3", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.anterior) + " -> " + c.actual);
        m.setUrlAudioAnterior(c.anterior);
        m.urlAudio = c.actual;
        EXPECT_EQ(m.NecesitaActualizar(), c.bajar);
    }
    CacheAudio::Borrar(m.nombreAudioFile());
    // Both addresses are equal again, so only the missing file can make the answer true.
    m.urlAudio = casos[0].anterior;
    m.setUrlAudioAnterior(casos[0].anterior);
    EXPECT_TRUE(m.NecesitaActualizar());  // and a missing file always is
}

TEST_F(MeditacionTest, IdentifiersThatJoinToTheSameTextShareTheirFlags) {
    struct Par {
        const char *temaA, *idA, *temaB, *idB;
    };
    // 3 + 12 and 31 + 2 both give 312, and so does an empty identifier on either side.
    for (const Par& p : {Par{"3", "12", "31", "2"}, Par{"", "312", "312", ""}}) {
        SCOPED_TRACE(std::string(p.temaA) + "+" + p.idA);
        Meditacion a = Hacer(p.temaA, p.idA), b = Hacer(p.temaB, p.idB);
        ASSERT_FALSE(b.completado());
        a.setCompletado(true);
        a.setDesbloqueado(true);
        EXPECT_TRUE(b.completado());
        EXPECT_TRUE(b.desbloqueado());
        // The second pair uses the same keys, so without these deletes its first assertion would
        // find the flag already set.
        prefs.delete_key("VLA_Meditacion_Completado312");
        prefs.delete_key("VLA_Meditacion_Desbloqueado312");
    }
}

class DesbloquearSiguiente : public MeditacionTest {
protected:
    // Builds an open theme 8 whose meditations are closed and keep the order of ids, duplicates
    // included, since position decides which one comes next.
    TemaMeditacion Tema(std::vector<std::string> ids) {
        TemaMeditacion t;
        t.id = "8";
        t._desbloqueado = true;
        for (auto& id : ids) t.meditaciones.push_back(Hacer("8", id));
        return t;
    }
    // Asks through desbloqueado(), so a stored flag counts as well as the one in the record.
    std::vector<bool> Abiertas(TemaMeditacion& t) {
        std::vector<bool> r;
        for (Meditacion& m : t.meditaciones) r.push_back(m.desbloqueado());
        return r;
    }
};

TEST_F(DesbloquearSiguiente, OpensTheMeditationAfterEveryOneWithThatId) {
    struct Caso {
        std::vector<std::string> ids;
        std::string completada;
        std::vector<bool> abiertas;
    };
    const Caso casos[] = {
        {{"1", "2", "3"}, "1", {false, true, false}},
        {{"1", "2", "3"}, "2", {false, false, true}},
        {{"1", "2", "3"}, "3", {false, false, false}},  // the last one opens nothing
        {{"1", "2", "3"}, "9", {false, false, false}},
        {{"a", "A", "b"}, "a", {false, true, false}},  // exact comparison
        {{"4", "5", "4", "6"}, "4", {false, true, false, true}},
        {{}, "1", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.completada);
        TemaMeditacion t = Tema(c.ids);
        const int guardados = prefs.saves;
        // Passes a separate record that shares only the identifiers, so the match cannot depend on
        // it being an element of the list.
        t.DesbloquearSiguienteMeditacion(Hacer("8", c.completada));
        EXPECT_EQ(Abiertas(t), c.abiertas);
        // One save for each meditation opened. In 4, 5, 4, 6 with 4 completed, 5 and 6 open and
        // the count grows by two; with no match it stays put.
        EXPECT_EQ(prefs.saves - guardados, std::count(c.abiertas.begin(), c.abiertas.end(), true));
        // Start the next case from nothing stored.
        for (Meditacion& m : t.meditaciones) prefs.delete_key("VLA_Meditacion_Desbloqueado8" + m.id);
    }
}

// Here the argument is an element of the very list the method changes, and the outcome must be the
// same as with a separate record.
TEST_F(DesbloquearSiguiente, AcceptsOneOfItsOwnRecords) {
    TemaMeditacion t = Tema({"1", "2"});
    t.DesbloquearSiguienteMeditacion(t.meditaciones[0]);
    EXPECT_EQ(Abiertas(t), (std::vector<bool>{false, true}));
}

}  // namespace
