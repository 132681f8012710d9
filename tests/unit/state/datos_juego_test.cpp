/*
 * Checks that the static accessors of DatosJuego and DatosJugador keep their values in the
 * backend's preference store, and the login token in its credential store. Each test seeds or
 * empties those stores through the fixture, calls an accessor, and then looks at both the returned
 * value and the raw stored entry. The raw look matters because key names, inverted flags and date
 * layout are what an existing install already holds on disk. The token tests also depend on order,
 * since reading or writing the token removes a plain copy left in the preferences.
 */
#include "state/datos_juego.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "platform/testing/test_backend.h"
#include "state/datos_jugador.h"

using platform::DateTime;

namespace {

// gtest builds a new fixture object for each test, so each one starts from its own TestBackend and
// nothing written by one test is found by the next.
class DatosJuegoTest : public ::testing::Test {
protected:
    platform::testing::TestBackend tb;
    // A reference into tb, so tb has to stay declared above it: members are initialised in order
    // of declaration.
    platform::testing::MemoryPreferenceStore& prefs = tb.preferences;
};

TEST_F(DatosJuegoTest, EmptyStoreGivesTheFirstRunValues) {
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_EQ(DatosJuego::experiencia(), 0);
    EXPECT_TRUE(DatosJuego::audioPrendido());
    EXPECT_TRUE(DatosJuego::recordatorioActivo());
    EXPECT_EQ(DatosJuego::diasSemana(), "1111111");
    EXPECT_EQ(DatosJuego::horaNotificacion(), 9);
    EXPECT_EQ(DatosJuego::minutoNotificacion(), 0);
    EXPECT_TRUE(DatosJuego::mostrarPrimeraVez());
    EXPECT_TRUE(DatosJuego::primerLoginFB());
    // DateTime::min() stands for "never happened", so callers get a comparable date instead of a
    // separate empty state.
    EXPECT_EQ(DatosJuego::fechUltimaMeditacion(), DateTime::min());
    EXPECT_EQ(DatosJuego::fechaUltimaShare(), DateTime::min());
    EXPECT_EQ(DatosJugador::fbToken(), "");
    EXPECT_EQ(DatosJugador::nombre(), "");
    EXPECT_EQ(DatosJugador::apellido(), "");
    EXPECT_FALSE(DatosJuego::mensajeGratis());
    // Reading a default must not write it back: after all the getters above, the store has still
    // not been saved once.
    EXPECT_EQ(prefs.saves, 0);
}

// One setter call with the raw entry it must leave behind. The variant's type also selects which
// typed getter of the store checks it.
struct Escritura {
    const char* clave;
    std::function<void()> escribir;
    std::variant<int, std::string> guardado;
    std::function<bool()> leeLoEscrito;  // null for write-only values
};

TEST_F(DatosJuegoTest, EveryWriteStoresUnderItsKeyAndSavesAtOnce) {
    using J = DatosJuego;
    using P = DatosJugador;
    // Month, hour, minute and second hold single digits in the first date, so the stored text
    // shows the zero padding: 9, 5, 7 becomes "09:05:07".
    const DateTime meditacion{2026, 3, 14, 9, 5, 7}, share{2025, 12, 31, 23, 59, 59};
    // The rows share one store and run in order. Audio goes to false first because true is its
    // default, and a setter that did nothing would otherwise pass; the row after it then has a
    // real change to make.
    const Escritura casos[] = {
        {"Audio", [] { J::setAudioPrendido(false); }, 0, [] { return !J::audioPrendido(); }},
        {"Audio", [] { J::setAudioPrendido(true); }, 1, [] { return J::audioPrendido(); }},
        {"IndiceHora", [] { J::setHoraNotificacion(21); }, 21, [] { return J::horaNotificacion() == 21; }},
        {"IndiceMinuto", [] { J::setMinutoNotificacion(45); }, 45, [] { return J::minutoNotificacion() == 45; }},
        {"DiasSemana", [] { J::setDiasSemana("0100011"); }, "0100011",
         [] { return J::diasSemana() == "0100011"; }},
        {"RecordatorioActivo", [] { J::setRecordatorioActivo(false); }, 0, [] { return !J::recordatorioActivo(); }},
        {"NumeroPlumas", [] { J::setNumPlumas(37); }, 37, [] { return J::numPlumas() == 37; }},
        {"Experiencia", [] { J::setExperiencia(1234); }, 1234, [] { return J::experiencia() == 1234; }},
        // The two "still due" flags are stored inverted.
        {"RegistroTutorial", [] { J::setMostrarPrimeraVez(false); }, 1, [] { return !J::mostrarPrimeraVez(); }},
        {"RegistroTutorial", [] { J::setMostrarPrimeraVez(true); }, 0, [] { return J::mostrarPrimeraVez(); }},
        {"PrimerRegistroFB", [] { J::setPrimerLoginFB(false); }, 1, [] { return !J::primerLoginFB(); }},
        {"UltimaFechaMeditacion", [&] { J::setFechUltimaMeditacion(meditacion); }, "2026-03-14 09:05:07",
         [&] { return J::fechUltimaMeditacion() == meditacion; }},
        {"UltimaFechaShare", [&] { J::setFechaUltimaShare(share); }, "2025-12-31 23:59:59",
         [&] { return J::fechaUltimaShare() == share; }},
        {"FB_ID", [] { P::setFbID("1029384756"); }, "1029384756", nullptr},
        {"Nombre", [] { P::setNombre("Ana"); }, "Ana", [] { return P::nombre() == "Ana"; }},
        {"Apellido", [] { P::setApellido("Núñez"); }, "Núñez", [] { return P::apellido() == "Núñez"; }},
        {"Email", [] { P::setEmail("ana@example.com"); }, "ana@example.com", nullptr},
    };
    for (const Escritura& c : casos) {
        SCOPED_TRACE(c.clave);
        // Taken anew for each row, so exactly one save per write is demanded: none would lose the
        // value if the app is killed, and two would be wasted work.
        int antes = prefs.saves;
        c.escribir();
        EXPECT_EQ(prefs.saves, antes + 1);
        if (auto* n = std::get_if<int>(&c.guardado)) {
            // The fallback -999 is no row's expected value, so a missing key cannot pass for a
            // stored one.
            EXPECT_EQ(prefs.get_int(c.clave, -999), *n);
        } else {
            EXPECT_EQ(prefs.get_string(c.clave, "<nada>"), std::get<std::string>(c.guardado));
        }
        // An empty std::function converts to false; calling it would throw std::bad_function_call.
        if (c.leeLoEscrito) {
            EXPECT_TRUE(c.leeLoEscrito());
        }
    }
}

TEST_F(DatosJuegoTest, FlagsReadOnlyTheirExactTrueValue) {
    struct Caso {
        const char* clave;
        int guardado;
        // A plain function pointer is enough, because the getters are static and take no
        // arguments.
        bool (*leer)();
        bool esperado;
    };
    // Audio and RecordatorioActivo are true only for a stored 1, while the two inverted flags are
    // true only for a stored 0. A stray 2 or -1 therefore reads as false for both kinds, which for
    // RegistroTutorial means the tutorial is not shown again.
    const Caso casos[] = {
        {"Audio", 2, DatosJuego::audioPrendido, false},
        {"Audio", -1, DatosJuego::audioPrendido, false},
        {"RecordatorioActivo", 2, DatosJuego::recordatorioActivo, false},
        {"RegistroTutorial", 2, DatosJuego::mostrarPrimeraVez, false},
        {"RegistroTutorial", 0, DatosJuego::mostrarPrimeraVez, true},
        {"PrimerRegistroFB", -1, DatosJuego::primerLoginFB, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.clave) + " = " + std::to_string(c.guardado));
        // Written straight to the store, since the setters take a bool and could never leave a 2
        // or a -1 there.
        prefs.set_int(c.clave, c.guardado);
        EXPECT_EQ(c.leer(), c.esperado);
    }
}

TEST_F(DatosJuegoTest, DeletedKeyReadsItsDefaultAgain) {
    DatosJuego::setMostrarPrimeraVez(false);
    DatosJuego::setNumPlumas(3);
    // The keys go behind the accessors' back, so the getters have to look in the store again: a
    // remembered copy would still answer 3 feathers instead of the default 10.
    prefs.delete_key("RegistroTutorial");
    prefs.delete_key("NumeroPlumas");
    EXPECT_TRUE(DatosJuego::mostrarPrimeraVez());
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
}

TEST_F(DatosJuegoTest, UnreadableStoredDateReadsAsTheMinimum) {
    prefs.set_string("UltimaFechaMeditacion", "14/03/2026 10:00:00");
    // The layout is right here but 30 February does not exist, so the date itself has to be
    // validated as well as its format.
    prefs.set_string("UltimaFechaShare", "2026-02-30 10:00:00");
    EXPECT_EQ(DatosJuego::fechUltimaMeditacion(), DateTime::min());
    EXPECT_EQ(DatosJuego::fechaUltimaShare(), DateTime::min());
}

TEST_F(DatosJuegoTest, TokenLivesOnlyInTheCredentialStore) {
    DatosJugador::setFbToken("EAAB-token");
    EXPECT_EQ(tb.credentials.get("FB_TOKEN"), "EAAB-token");
    EXPECT_FALSE(prefs.has_key("FB_TOKEN"));
    EXPECT_EQ(DatosJugador::fbToken(), "EAAB-token");
}

TEST_F(DatosJuegoTest, PlainTokenOfAnOlderVersionMovesToTheCredentialStore) {
    prefs.set_string("FB_TOKEN", "viejo");
    // The read itself performs the move: it returns the plain value, copies it to the credential
    // store and deletes the preference.
    EXPECT_EQ(DatosJugador::fbToken(), "viejo");
    EXPECT_EQ(tb.credentials.get("FB_TOKEN"), "viejo");
    EXPECT_FALSE(prefs.has_key("FB_TOKEN"));
    EXPECT_GE(prefs.saves, 1);
    // By now the plain copy is gone, so this second read can only be served by the credential
    // store.
    EXPECT_EQ(DatosJugador::fbToken(), "viejo");
}

TEST_F(DatosJuegoTest, ProtectedTokenWinsOverAPlainLeftover) {
    tb.credentials.set("FB_TOKEN", "nuevo");
    prefs.set_string("FB_TOKEN", "viejo");
    // With both present the credential store decides, and the read still clears the leftover so
    // that it cannot resurface later.
    EXPECT_EQ(DatosJugador::fbToken(), "nuevo");
    EXPECT_FALSE(prefs.has_key("FB_TOKEN"));

    prefs.set_string("FB_TOKEN", "viejo");
    DatosJugador::setFbToken("otro");
    // Checked before the next fbToken() call, because a read would remove the leftover too and
    // hide a setter that left it in place.
    EXPECT_FALSE(prefs.has_key("FB_TOKEN"));
    EXPECT_EQ(DatosJugador::fbToken(), "otro");
}

TEST_F(DatosJuegoTest, BorrarDatosForgetsTheProfileAndKeepsTheGame) {
    DatosJugador::setFbToken("EAAB-token");
    // Planted after setFbToken, which would have deleted it. BorrarDatos thus finds a token in
    // both stores and must clear both, or the next read would bring the plain one back.
    prefs.set_string("FB_TOKEN", "copia");
    DatosJugador::setFbID("1029384756");
    DatosJugador::setNombre("Ana");
    DatosJugador::setApellido("Núñez");
    DatosJugador::setEmail("ana@example.com");
    prefs.set_string("Genero", "female");
    prefs.set_int("Edad", 30);
    // A static member rather than a stored value, so deleting keys does not reach it and
    // BorrarDatos has to empty it separately.
    DatosJugador::fotoPerfil = platform::Sprite::named("img/perfil.png");
    DatosJuego::setNumPlumas(42);
    DatosJuego::setExperiencia(700);
    DatosJuego::setHoraNotificacion(7);
    DatosJuego::setDiasSemana("0111110");
    DatosJuego::setMostrarPrimeraVez(false);
    DatosJuego::setPrimerLoginFB(false);
    int guardados = prefs.saves;

    DatosJugador::BorrarDatos();

    // BorrarDatos deletes the keys without saving the store, so the count of saves does not move.
    EXPECT_EQ(prefs.saves, guardados);
    for (const char* clave : {"FB_TOKEN", "FB_ID", "Nombre", "Apellido", "Email", "Genero", "Edad"})
        EXPECT_FALSE(prefs.has_key(clave)) << clave;
    EXPECT_FALSE(tb.credentials.get("FB_TOKEN"));
    EXPECT_EQ(DatosJugador::fbToken(), "");
    EXPECT_EQ(DatosJugador::nombre(), "");
    EXPECT_EQ(DatosJugador::apellido(), "");
    EXPECT_TRUE(DatosJugador::fotoPerfil.empty());

    // Each game value was set away from its default, such as 42 feathers against 10, so an erasure
    // that reached too far would show here.
    EXPECT_EQ(DatosJuego::numPlumas(), 42);
    EXPECT_EQ(DatosJuego::experiencia(), 700);
    EXPECT_EQ(DatosJuego::horaNotificacion(), 7);
    EXPECT_EQ(DatosJuego::diasSemana(), "0111110");
    EXPECT_FALSE(DatosJuego::mostrarPrimeraVez());
    EXPECT_FALSE(DatosJuego::primerLoginFB());
}

}  // namespace
