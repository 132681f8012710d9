/*
 * Feeds seeded random lists to the catalogue's theme merge and to the level merge, and checks the
 * state after each round. Generators build a JSON list, mutate its values and sometimes corrupt
 * its text; the test then copies the current state, applies the text and compares the result with
 * that copy. Rounds build on one another, because the cache is reset only now and then, so the
 * copy has to be taken just before each update. Counters kept in the fixture show at the end that
 * the random input reached both successful and failing paths.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "catalogue/data_meditaciones.h"
#include "catalogue/foto_tema.h"
#include "platform/testing/test_backend.h"
#include "state/datos_juego.h"

using platform::Json;

namespace {

// Random and mutated server lists thrown at the merges: nothing may crash or
// throw, and every theme must stay whole and usable.
class FusionAleatoria : public ::testing::Test {
protected:
    // The fixture's members exist before SetUp and outlive TearDown, so both resets run while the
    // test backend is in place.
    void SetUp() override { DatosJuego::ReiniciarCache(); }
    void TearDown() override { DatosJuego::ReiniciarCache(); }

    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    // True once in `de` draws on average: Moneda() is an even chance and Moneda(8) is one in
    // eight.
    bool Moneda(int de = 2) { return Entre(1, de) == 1; }

    // Draws a value of any JSON kind. Arrays and objects recurse with a greater depth, and from
    // depth 3 on the draw stops at 5, which leaves only scalars and so bounds the nesting. The
    // upper limits of the index draws, 8 and 10, are the last positions of the two tables and must
    // change with them.
    Json ValorAleatorio(int profundidad = 0) {
        static const char* textos[] = {"", "1", "0", "2", "true", "x", " 1", "1.0", "-0", "ángel", "99999999999"};
        static const long long enteros[] = {0, 1, 2, -1, 7, 12, 2147483647, 2147483648LL, 4294967297LL};
        switch (Entre(0, profundidad > 2 ? 5 : 7)) {
            case 0:
                return nullptr;
            case 1:
                return Moneda();
            case 2:
                return enteros[Entre(0, 8)];
            case 3:
                return std::uint64_t(18446744073709551615ULL);
            case 4:
                return Entre(-100, 100) / 8.0;
            case 5:
                return textos[Entre(0, 10)];
            case 6: {
                Json a = Json::array();
                for (int n = Entre(0, 3); n > 0; --n) a.push_back(ValorAleatorio(profundidad + 1));
                return a;
            }
            default: {
                Json o = Json::object();
                // A key drawn twice overwrites its earlier value, so the object may end with fewer
                // members than n.
                for (int n = Entre(0, 3); n > 0; --n) o[textos[Entre(0, 10)]] = ValorAleatorio(profundidad + 1);
                return o;
            }
        }
    }

    // An object of the list (a theme, or one of its meditations) to spoil.
    Json* ObjetoAleatorio(Json& lista) {
        if (!lista.is_array() || lista.empty()) return nullptr;
        Json& tema = lista[Entre(0, int(lista.size()) - 1)];
        if (!tema.is_object()) return nullptr;
        auto audios = tema.find("audios");
        if (Moneda() && audios != tema.end() && audios->is_array() && !audios->empty()) {
            Json& m = (*audios)[Entre(0, int(audios->size()) - 1)];
            return m.is_object() ? &m : nullptr;
        }
        return &tema;
    }

    // Applies one random change: drop a member, replace one (two cases of seven, so twice as
    // likely), cut the tail, append, replace an element or, rarely, replace the whole list. A
    // previous mutation may have left `lista` as something other than an array, so each case tests
    // the type again before it indexes.
    void Mutar(Json& lista) {
        static const char* miembros[] = {"id", "theme_id", "name", "description", "flagactive", "audio", "audios"};
        Json* o = ObjetoAleatorio(lista);
        switch (Entre(0, 6)) {
            case 0:
                if (o) o->erase(miembros[Entre(0, 6)]);
                break;
            case 1:
            case 2:
                if (o) (*o)[miembros[Entre(0, 6)]] = ValorAleatorio();
                break;
            case 3:
                // Cuts from a random position to the end: with five elements and a draw of 2,
                // elements 0 and 1 remain. At least one element goes, and a draw of 0 empties the
                // list.
                if (lista.is_array() && !lista.empty())
                    lista.erase(lista.begin() + Entre(0, int(lista.size()) - 1), lista.end());
                break;
            case 4:
                if (lista.is_array()) lista.push_back(Moneda() ? TemaCorto(Entre(0, 40), 2) : ValorAleatorio());
                break;
            case 5:
                if (lista.is_array() && !lista.empty()) lista[Entre(0, int(lista.size()) - 1)] = ValorAleatorio();
                break;
            default:
                if (Moneda(20)) lista = ValorAleatorio();
                break;
        }
    }

    // Works on bytes, not characters, so it can split a multibyte letter or leave invalid UTF-8.
    // Each of the one to three edits overwrites one byte or erases up to eight; erase stops at the
    // end of the string, and the loop ends early once the text is empty.
    std::string EstropearTexto(std::string s) {
        for (int n = Entre(1, 3); n > 0 && !s.empty(); --n) {
            std::size_t i = std::size_t(Entre(0, int(s.size()) - 1));
            if (Moneda())
                s[i] = char(Entre(0, 255));
            else
                s.erase(i, std::size_t(Entre(1, 8)));
        }
        return s;
    }

    // Short texts: parsing dominates the run time of an unoptimised build.
    static Json TemaCorto(int tema, int meditaciones) {
        Json audios = Json::array();
        for (int k = 1; k <= meditaciones; ++k)
            audios.push_back({{"id", k},
                              {"theme_id", tema},
                              {"name", "m"},
                              {"description", "d"},
                              {"flagactive", k == 1},
                              {"audio", "u" + std::to_string(k)}});
        return {{"id", tema}, {"name", "t"}, {"description", "d"}, {"flagactive", tema % 2}, {"audios", audios}};
    }

    // A server list, mutated, sometimes spoiled as text. `lista` receives the
    // decoded value when the text is still JSON.
    std::string ListaDeTemas(Json& lista) {
        // Four templates built once: themes 1 to 4 with 0, 1, 2 and 3 meditations, so a theme
        // without any is drawn too.
        static const std::vector<Json> temas = [] {
            std::vector<Json> t;
            for (int n = 0; n <= 3; ++n) t.push_back(TemaCorto(n + 1, n));
            return t;
        }();
        lista = Json::array();
        for (int i = Entre(0, 8); i > 0; --i) lista.push_back(temas[std::size_t(Entre(0, 3))]);
        for (int n = Entre(0, 3); n > 0; --n) Mutar(lista);
        if (!Moneda(8)) return lista.dump();
        std::string texto = EstropearTexto(lista.dump());
        // Parsing runs with exceptions off, so broken text yields a discarded value instead of a
        // throw. That value is not an array, and ComprobarFusion then expects no theme to change.
        lista = Json::parse(texto, nullptr, false);
        return texto;
    }

    // Themes 0..k-1 took their element, the others are as they were.
    void ComprobarFusion(const std::string& texto, const Json& data, const std::vector<TemaMeditacion>& antes,
                         bool resultado) {
        // Recomputes the merge independently: a copy of each earlier theme takes its element
        // through ActualizarDatos, and the first missing or refused element sets `cortada` for
        // good. From there on the earlier theme is expected, not the copy, which the refused
        // update may have partly altered. With six themes and a refusal at element 2, themes 0 and
        // 1 are merged, 2 to 5 are unchanged and the result must be false. Elements beyond the
        // last theme are ignored.
        const std::vector<TemaMeditacion>& ahora = DatosJuego::ObtenerTemas();
        ASSERT_EQ(ahora.size(), antes.size());
        bool cortada = false;
        for (std::size_t i = 0; i < antes.size(); ++i) {
            TemaMeditacion esperado = antes[i];
            if (!cortada) cortada = !data.is_array() || i >= data.size() || !esperado.ActualizarDatos(data[i]);
            if (!cortada) ++temasFusionados;
            ASSERT_EQ(FotoTema(ahora[i]), FotoTema(cortada ? antes[i] : esperado)) << "theme " << i << " of " << texto;
            ASSERT_EQ(ahora[i].preview, antes[i].preview);
            ASSERT_EQ(ahora[i].previewSubtitulo, antes[i].previewSubtitulo);
            // A theme with its flag off must have all its meditations open, whether or not this
            // merge reached it.
            if (!ahora[i]._desbloqueado) {
                for (const Meditacion& m : ahora[i].meditaciones) ASSERT_TRUE(m._desbloqueado) << texto;
            }
        }
        ASSERT_EQ(resultado, !cortada);
        ++(resultado ? listasCompletas : listasCortadas);
    }

    // The fixed seed makes a failing round repeatable. Each test gets a new fixture, so both start
    // from the same sequence, and adding or removing a draw changes all later input.
    std::mt19937 rng{20260314};
    int temasFusionados = 0, listasCompletas = 0, listasCortadas = 0;
    platform::testing::TestBackend tb;
};

TEST_F(FusionAleatoria, ThemeListsNeverBreakTheCatalogue) {
    Json lista;
    for (int vuelta = 0; vuelta < 1500; ++vuelta) {
        const std::string texto = ListaDeTemas(lista);
        const std::vector<TemaMeditacion> antes = DatosJuego::ObtenerTemas();
        const bool resultado = DatosJuego::datosMeditaciones().Actualizar(texto);
        ComprobarFusion(texto, lista, antes, resultado);
        // A failed ASSERT inside ComprobarFusion only leaves that helper, so the loop has to stop
        // here itself.
        if (HasFatalFailure()) return;

        // Now and then through the store, and a relaunch that merges it again.
        if (vuelta % 60 == 0) {
            DatosJuego::ActualizarDataMeditaciones(texto);
            DatosJuego::ReiniciarCache();
            for (TemaMeditacion& t : DatosJuego::ObtenerTemas())
                for (Meditacion& m : t.meditaciones) (void)m.desbloqueado();
        }
    }
    // The lists must reach every path: whole merges, and failures part of the way in.
    EXPECT_GT(listasCompletas, 20);
    // Without these minimums, a change to the generators could make nearly every list fail early
    // and the test would still pass while checking little.
    EXPECT_GT(listasCortadas, 100);
    EXPECT_GT(temasFusionados, 500);
}

TEST_F(FusionAleatoria, LevelListsKeepEveryRowUsable) {
    const std::vector<Nivel> asset = DatosJuego::dataNiveles().niveles;
    // The loops and the index 19 below rely on exactly twenty rows.
    ASSERT_EQ(asset.size(), 20u);
    for (int vuelta = 0; vuelta < 1500; ++vuelta) {
        // Mostly good lists with the odd bad row, or noise.
        const bool buena = Moneda(3);
        const int malas = buena ? 2 : 40;
        Json lista = Json::array();
        // Good lists have 18 to 22 rows, around the twenty of the asset, so they come out too
        // short, exact and too long. About 2 in 100 of their rows are bad, against 40 in 100 for
        // the noisy lists.
        for (int r = buena ? Entre(18, 22) : Entre(0, 22); r > 0; --r) {
            if (Entre(1, 100) > malas)
                lista.push_back({{"feather", Entre(0, 60)}});
            else
                lista.push_back(Moneda() ? ValorAleatorio() : Json{{"feather", ValorAleatorio()}});
        }
        const std::string texto = Moneda(8) ? EstropearTexto(lista.dump()) : lista.dump();
        const std::vector<Nivel> antes = DatosJuego::dataNiveles().niveles;
        const int exp = Entre(0, 12000);
        DatosJuego::setExperiencia(exp);

        DatosJuego::ActualizarDataNiveles(texto);
        // Here the counter means lists that changed the last row's reward. A list that reaches the
        // row with the same number is not counted.
        if (DatosJuego::dataNiveles().niveles[19].numPlumasRecompenza != antes[19].numPlumasRecompenza)
            ++listasCompletas;

        // Thresholds are the asset's, and the reached flags follow the
        // experience whatever the list held.
        const std::vector<Nivel>& ahora = DatosJuego::dataNiveles().niveles;
        ASSERT_EQ(ahora.size(), 20u);
        for (std::size_t r = 0; r < 20; ++r) {
            // A reached flag stays set: a row reached at 9000 in one round must still be reached
            // when the next round sets the experience to 100.
            const bool alcanzado = antes[r].alcanzado || exp >= asset[r].expNecesaria;
            if (ahora[r].expNecesaria != asset[r].expNecesaria || ahora[r].alcanzado != alcanzado)
                FAIL() << "row " << r << " after " << texto;
        }
        const float progreso = DatosJuego::ObtenerProgresoNivel();
        ASSERT_GE(DatosJuego::ObtenerNivel(), 0);
        ASSERT_TRUE(progreso >= 0.0f && progreso <= 1.0f) << progreso;
        if (vuelta % 100 == 0) DatosJuego::ReiniciarCache();
    }
    EXPECT_GT(listasCompletas, 50);  // some lists reach the last row
}

}  // namespace
