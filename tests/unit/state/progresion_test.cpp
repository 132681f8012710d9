/*
 * Checks the progression rules: experience decides the level, reaching a level allows one claim of
 * feathers, and the first meditation of a day brings a free message. The level table combines
 * thresholds from the shipped asset with rewards that a server list may replace, and is cached
 * together with a reached mark for each row. Experience, feathers, the server's list and the dates
 * live in the preference store. Tests call ReiniciarCache to imitate a new launch, which rebuilds
 * the table and its marks from that store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/testing/test_backend.h"
#include "state/datos_juego.h"

using platform::DateTime;
using platform::Json;

namespace {

class Progresion : public ::testing::Test {
protected:
    // The level table is static and survives from one test to the next, so its rewards and reached
    // marks are dropped here and again in TearDown.
    void SetUp() override {
        DatosJuego::ReiniciarCache();
        DatosJuego::setMensajeGratis(false);
    }
    void TearDown() override {
        DatosJuego::ReiniciarCache();
        DatosJuego::setMensajeGratis(false);
    }

    // Gives the live cached table, not a copy. Tests that need the values from before a merge copy
    // the vector first, and call this again after ReiniciarCache.
    static std::vector<Nivel>& niveles() { return DatosJuego::dataNiveles().niveles; }

    // A level list paying 100 + r feathers for row r, so each row's pay is told apart.
    static std::string ListaDistinta(int filas = 20) {
        Json l = Json::array();
        for (int r = 0; r < filas; ++r) l.push_back({{"feather", 100 + r}, {"level", r + 1}});
        return l.dump();
    }

    platform::testing::TestBackend tb;
};

TEST_F(Progresion, AuthoredTableHasTwentyAscendingRowsFromZero) {
    ASSERT_EQ(niveles().size(), 20u);
    EXPECT_EQ(niveles()[0].expNecesaria, 0);
    EXPECT_EQ(niveles()[1].expNecesaria, 100);  // one first meditation reaches level 2
    EXPECT_EQ(niveles()[2].expNecesaria, 250);
    // Strict ascent is more than neatness: progress divides by the gap between two neighbouring
    // thresholds, which must not be zero.
    for (std::size_t r = 1; r < niveles().size(); ++r) {
        EXPECT_GT(niveles()[r].expNecesaria, niveles()[r - 1].expNecesaria) << r;
        EXPECT_GT(niveles()[r].numPlumasRecompenza, 0) << r;
    }
    // Level 1 is reached at load, so it pays nothing.
    EXPECT_TRUE(niveles()[0].alcanzado);
    EXPECT_FALSE(niveles()[1].alcanzado);
    // Levels are counted from 0 in the code, so index 0 is what the player sees as level 1.
    EXPECT_EQ(DatosJuego::ObtenerNivel(), 0);
    DatosJuego::ReclamarRecompenzaNivelActual();
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
}

TEST_F(Progresion, LevelAndProgressFollowTheExperience) {
    // Taken from the table itself, so the rows for the top level keep working if the authored
    // thresholds change.
    const int cima = niveles()[19].expNecesaria, previo = niveles()[18].expNecesaria;
    struct Caso {
        int exp;
        int nivel;
        float progreso;
    };
    // Progress is the share of the gap already covered: at 150 it is (150 - 100) / (250 - 100), a
    // third. Exactly on a threshold the level moves up and progress restarts at 0, except at the
    // top, where there is no next level and it stays at 1.
    const Caso casos[] = {
        {0, 0, 0.0f},
        {99, 0, 0.99f},
        {100, 1, 0.0f},
        {150, 1, 1.0f / 3.0f},
        {249, 1, 149.0f / 150.0f},
        {250, 2, 0.0f},
        {cima - 1, 18, float(cima - 1 - previo) / float(cima - previo)},
        {cima, 19, 1.0f},
        {cima * 5, 19, 1.0f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.exp);
        DatosJuego::setExperiencia(c.exp);
        EXPECT_EQ(DatosJuego::ObtenerNivel(), c.nivel);
        EXPECT_FLOAT_EQ(DatosJuego::ObtenerProgresoNivel(), c.progreso);
    }
}

TEST_F(Progresion, AgregarExperienciaTellsWhenTheNextThresholdIsReached) {
    const int cima = niveles().back().expNecesaria;
    struct Caso {
        int antes, ganancia, despues;
        bool siguiente;
    };
    // The answer compares the new sum with the threshold following the old level. 240 + 30 passes
    // 250 and gives true; 100 + 100 starts at level index 1, stays below 250 and gives false. From
    // the top nothing follows, so the sum still grows but the answer is false.
    const Caso casos[] = {
        {50, 100, 150, true},
        {0, 100, 100, true},
        {0, 30, 30, false},
        {70, 30, 100, true},
        {240, 30, 270, true},
        {100, 100, 200, false},
        {cima, 100, cima + 100, false},
        {cima - 1, 30, cima + 29, true},
        {2147483600, 100, 2147483647, false},  // the store holds 32 bits; the sum saturates
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.antes << " + " << c.ganancia);
        DatosJuego::setExperiencia(c.antes);
        // Read after setExperiencia, which saves as well, so that only the save made by
        // AgregarExperiencia is counted.
        const int guardados = tb.preferences.saves;
        EXPECT_EQ(DatosJuego::AgregarExperiencia(c.ganancia), c.siguiente);
        EXPECT_EQ(tb.preferences.get_int("Experiencia", -1), c.despues);
        EXPECT_EQ(tb.preferences.saves, guardados + 1);
    }
}

TEST_F(Progresion, AGainAcrossTwoThresholdsPaysOnlyTheHigherLevelAndOnlyOnce) {
    // With distinct rewards the feather total tells which row was paid: 102 can only be row 2.
    DatosJuego::ActualizarDataNiveles(ListaDistinta());
    DatosJuego::setExperiencia(90);
    ASSERT_TRUE(DatosJuego::AgregarExperiencia(200));  // 290: past 100 and 250
    DatosJuego::ReclamarRecompenzaNivelActual();
    // The first claim marks the row as reached, so this second one adds nothing.
    DatosJuego::ReclamarRecompenzaNivelActual();
    EXPECT_EQ(DatosJuego::numPlumas(), 10 + 102);
    EXPECT_FALSE(niveles()[1].alcanzado);  // skipped, never paid

    // After a restart the marks are worked out from the stored experience of 290, so row 1 is now
    // marked too and its 101 feathers can no longer be claimed.
    DatosJuego::ReiniciarCache();  // a new launch counts the skipped level as reached
    EXPECT_TRUE(niveles()[1].alcanzado);
    EXPECT_TRUE(niveles()[2].alcanzado);
    ASSERT_TRUE(DatosJuego::AgregarExperiencia(160));  // 450
    DatosJuego::ReclamarRecompenzaNivelActual();
    // 103 is the server's reward for row 3, paid after the restart, so the stored list was merged
    // again on loading.
    EXPECT_EQ(DatosJuego::numPlumas(), 10 + 102 + 103);
}

TEST_F(Progresion, ServerRewardsReplaceTheAssetsByPositionButNotTheThresholds) {
    const std::vector<Nivel> asset = niveles();
    Json lista = Json::parse(ListaDistinta(23));  // extra rows are ignored
    lista[3]["feather"] = 7;
    // A reward may also arrive as a number in text form; "8" is taken as 8.
    lista[4]["feather"] = "8";
    DatosJuego::ActualizarDataNiveles(lista.dump());
    // The store keeps the server's text exactly as received, including the three surplus rows and
    // the quoted number.
    EXPECT_EQ(tb.preferences.get_string("VLM_DataNiveles", ""), lista.dump());
    for (std::size_t r = 0; r < 20; ++r) {
        EXPECT_EQ(niveles()[r].expNecesaria, asset[r].expNecesaria);
        EXPECT_EQ(niveles()[r].numPlumasRecompenza, r == 3 ? 7 : r == 4 ? 8 : 100 + int(r));
    }
    // Starting 10 below the threshold, a gain of 30 lands 20 above it, and the claim pays row 3
    // its new reward: 10 + 7 = 17.
    DatosJuego::setExperiencia(niveles()[3].expNecesaria - 10);
    ASSERT_TRUE(DatosJuego::AgregarExperiencia(30));
    DatosJuego::ReclamarRecompenzaNivelActual();
    EXPECT_EQ(DatosJuego::numPlumas(), 17);
}

TEST_F(Progresion, ALevelListThatCannotBeMergedKeepsTheRowsItDoesNotCover) {
    struct Caso {
        const char* nombre;
        std::string texto;
        std::size_t cubiertas;
    };
    // A list valid in all rows but r, so the count of covered rows shows exactly where the merge
    // stopped.
    auto con = [](std::size_t r, const Json& feather) {
        Json l = Json::parse(ListaDistinta());
        l[r]["feather"] = feather;
        return l.dump();
    };
    // The merge runs from row 0 and stops at the first reward it cannot use: earlier rows take the
    // server's value, that row and those after it keep the asset's, even where the list is good
    // again. 4294967303 is 2^32 + 7 and would turn into a believable 7 if cut to 32 bits, so it
    // has to be refused by range.
    const Caso casos[] = {
        {"not JSON", "{niveles", 0},
        {"not an array", "{\"feather\": 3}", 0},
        {"too short", ListaDistinta(5), 5},
        {"fraction", con(3, 2.5), 3},
        {"text", con(6, "muchas"), 6},
        {"null", con(0, nullptr), 0},
        {"would narrow to 7", con(8, 4294967303ULL), 8},
        {"negative", con(4, -1000), 4},
        {"negative text", con(9, "-1"), 9},
        {"element not an object",
         [] {
             Json l = Json::parse(ListaDistinta());
             l[2] = 5;
             return l.dump();
         }(),
         2},
    };
    const int exp = 460;  // past rows 0 to 3
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosJuego::ReiniciarCache();
        // Otherwise the list stored by the previous case would be merged on loading, and the copy
        // in antes would not hold the asset's rewards.
        tb.preferences.delete_key("VLM_DataNiveles");
        DatosJuego::setExperiencia(0);
        const std::vector<Nivel> antes = niveles();
        DatosJuego::setExperiencia(exp);

        DatosJuego::ActualizarDataNiveles(c.texto);
        for (std::size_t r = 0; r < 20; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(niveles()[r].numPlumasRecompenza, r < c.cubiertas ? 100 + int(r) : antes[r].numPlumasRecompenza);
            // Replacing rewards must not disturb the reached marks, or a level already paid could
            // be claimed again.
            EXPECT_EQ(niveles()[r].alcanzado, niveles()[r].expNecesaria <= exp);
        }
        DatosJuego::ReiniciarCache();  // the next launch merges the stored text the same way
        // The first and last rows stand for the rest. No case covers more than 9 rows, so row 19
        // must always show the asset's reward.
        EXPECT_EQ(niveles()[0].numPlumasRecompenza, c.cubiertas > 0 ? 100 : antes[0].numPlumasRecompenza);
        EXPECT_EQ(niveles()[19].numPlumasRecompenza, antes[19].numPlumasRecompenza);
    }
}

TEST_F(Progresion, PrimeraMeditacionComparesYearMonthAndDaySeparately) {
    struct Caso {
        const char* nombre;
        DateTime ultima, ahora;
        bool primera;
    };
    // It is a first meditation when the year, the month or the day is greater than the stored one,
    // each compared by itself. Going from 10 March back to 20 February counts because 20 > 10,
    // whereas 20 April back to 10 March does not, as no part is greater. The hour plays no role.
    const Caso casos[] = {
        {"never before", DateTime::min(), {2026, 3, 14, 10, 0, 0}, true},
        {"same day, later hour", {2026, 3, 10, 7, 0, 0}, {2026, 3, 10, 23, 59, 59}, false},
        {"same day, earlier hour", {2026, 3, 10, 22, 0, 0}, {2026, 3, 10, 6, 0, 0}, false},
        {"next day", {2026, 3, 10, 23, 59, 0}, {2026, 3, 11, 0, 1, 0}, true},
        {"31 January to 1 February", {2026, 1, 31, 12, 0, 0}, {2026, 2, 1, 12, 0, 0}, true},
        {"10 March back to 20 February", {2026, 3, 10, 12, 0, 0}, {2026, 2, 20, 12, 0, 0}, true},
        {"20 April back to 10 March", {2026, 4, 20, 12, 0, 0}, {2026, 3, 10, 12, 0, 0}, false},
        {"31 December to 1 January", {2025, 12, 31, 23, 0, 0}, {2026, 1, 1, 8, 0, 0}, true},
        {"a later year back", {2027, 5, 20, 0, 0, 0}, {2026, 5, 20, 0, 0, 0}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        DatosJuego::setMensajeGratis(false);
        DatosJuego::setFechUltimaMeditacion(c.ultima);
        tb.clock.current = c.ahora;

        EXPECT_EQ(DatosJuego::PrimeraMeditacion(), c.primera);
        EXPECT_EQ(DatosJuego::mensajeGratis(), c.primera);
        // The stored date moves to the present only for a first meditation; otherwise the older
        // time stays, even when the clock reads a later hour.
        EXPECT_EQ(DatosJuego::fechUltimaMeditacion(), c.primera ? c.ahora : c.ultima);
        if (c.primera) {  // a second meditation on the same day is not the first
            // Lowered by hand, so that the check after the second call shows that the call did not
            // raise it again.
            DatosJuego::setMensajeGratis(false);
            EXPECT_FALSE(DatosJuego::PrimeraMeditacion());
            EXPECT_FALSE(DatosJuego::mensajeGratis());
        }
    }
}

// The free message lives in the store with its day: what a restart keeps,
// and what midnight ends.
TEST_F(Progresion, FreeMessageIsStoredWithItsDay) {
    tb.clock.current = {2026, 3, 14, 23, 0, 0};
    ASSERT_TRUE(DatosJuego::PrimeraMeditacion());
    EXPECT_NE(tb.preferences.get_string("MensajeGratis", ""), "");

    struct Caso {
        const char* nombre;
        DateTime ahora;
        bool gratis;
    };
    // The last row has the same day number, 14, in another month, so comparing the day alone would
    // wrongly keep the message alive.
    const Caso casos[] = {
        {"the same day, after a restart", {2026, 3, 14, 23, 59, 59}, true},
        {"midnight", {2026, 3, 15, 0, 0, 0}, false},
        {"the same day a month later", {2026, 4, 14, 12, 0, 0}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Forces the answer to come from the store, as after a restart, and not from memory.
        DatosJuego::ReiniciarCache();
        tb.clock.current = c.ahora;
        EXPECT_EQ(DatosJuego::mensajeGratis(), c.gratis);
    }

    // Back to the day on which the message was granted, so that an expired date is not what makes
    // the next answer false.
    tb.clock.current = {2026, 3, 14, 23, 30, 0};
    DatosJuego::setMensajeGratis(false);
    EXPECT_FALSE(DatosJuego::mensajeGratis());
}

}  // namespace
