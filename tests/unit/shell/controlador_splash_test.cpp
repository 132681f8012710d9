/*
 * Runs the app from its first screen and checks where the splash leads, what is initialised on the
 * way and how store trouble is told on the screens that follow. The fixture registers the real
 * screens and requests the initial one; a test then steps the engine until the splash asks for
 * another screen, and one more step carries out that move. Preferences, the sign-in return and the
 * store's condition steer the choice. Log lines are gathered in a global list, which gives the
 * order of the initialisers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/testing/test_backend.h"
#include "app/pantallas.h"
#include "shell/aviso_almacen.h"
#include "state/datos_juego.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

std::vector<std::string> g_log;
void capture(const std::string& line) { g_log.push_back(line); }

class Arranque : public ::testing::Test {
protected:
    void SetUp() override {
        DatosJuego::ReiniciarCache();
        AvisoAlmacen::Reiniciar();
        g_log.clear();
        // The sink goes in before the first step, so the lines logged by the initialisers are
        // caught.
        set_log_sink(capture);
        RegistrarPantallas(tb.engine);
        tb.engine.load_screen(kPantallaInicial);
    }
    void TearDown() override {
        set_log_sink(nullptr);
        AvisoAlmacen::Reiniciar();
    }

    Node* logo() { return tb.engine.find("Splash/Logo"); }

    // Steps until a move to another screen is requested; returns the frames run.
    int until_move() {
        // A requested screen stays pending until the next step, which is what the loop watches
        // for. A screen already pending gives 0 frames, and the cap of 1000 ends the wait if no
        // move comes, leaving the caller's check of the pending screen to fail.
        int frames = 0;
        while (tb.engine.pending_screen().empty() && frames < 1000) {
            tb.step();
            ++frames;
        }
        return frames;
    }

    // A failed ASSERT leaves only this helper, so the calling test runs on after a missed tap.
    void tap(const std::string& path) { ASSERT_TRUE(tb.tap(path)) << path; }

    TestBackend tb{0.016f};
};

std::size_t index_of(const std::string& prefix) {
    // Matches only at the start of a line. With no match the result is g_log.size(), one past the
    // last valid index.
    auto it = std::find_if(g_log.begin(), g_log.end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; });
    return std::size_t(it - g_log.begin());
}

}  // namespace

TEST_F(Arranque, FirstRunMovesToRegistroTutorialWhenTheLogoReachesItsSize) {
    tb.step();
    ASSERT_NE(logo(), nullptr);
    EXPECT_EQ(logo()->rect.local_scale, (Vec3{1, 1, 1}));  // the first frame has no elapsed time

    // The growth takes 2 s, and 2 / 0.016 is 125 frames; the upper bound leaves two more for
    // rounding and for the frame that requests the move.
    int frames = until_move();
    EXPECT_EQ(logo()->rect.local_scale, (Vec3{1.2f, 1.2f, 1.2f}));
    EXPECT_EQ(tb.engine.pending_screen(), "RegistroTutorial");
    EXPECT_GE(frames, 125);  // 2 s at 16 ms frames, and never early
    EXPECT_LE(frames, 127);
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "RegistroTutorial");
}

TEST_F(Arranque, LaterRunsMoveToMainMenuAndTheFlagIsReadAtTheMove) {
    // About half a second into the 2 s growth, so the flag changes well before the move.
    tb.step(30);
    tb.preferences.set_int("RegistroTutorial", 1);  // written while the logo grows
    until_move();
    EXPECT_EQ(tb.engine.pending_screen(), "MainMenu");
}

// A run that came back from the network's sign-in page (the browser left
// the app for it) goes on to the screen where the sign-in began.
TEST_F(Arranque, ARunBackFromTheSignInPageOpensTheScreenItBeganOn) {
    struct Case {
        bool first_run;
        const char* returned_to;
        const char* next;
    };
    // The fourth row shows that a first run outranks the return, and the last that a return to
    // "Niveles" is not followed: it ends in the main menu as if there were none.
    const Case cases[] = {
        {false, "MenuOpciones", "MenuOpciones"},
        {false, "", "MainMenu"},
        {true, "RegistroTutorial", "RegistroTutorial"},
        {true, "MenuOpciones", "RegistroTutorial"},
        {false, "Niveles", "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.returned_to) + (c.first_run ? ", first run" : ""));
        tb.preferences.set_int("RegistroTutorial", c.first_run ? 0 : 1);
        tb.social.returned_to = c.returned_to;
        tb.engine.load_screen(kPantallaInicial);
        // Enters the splash first. Its own load would otherwise still be pending, and until_move
        // would stop on it at once.
        tb.step();
        until_move();
        EXPECT_EQ(tb.engine.pending_screen(), c.next);
        // Carries out the move, so the next case starts with no screen pending.
        tb.step();
    }
}

TEST_F(Arranque, InitialisersRunOnceInOrderBeforeTheLogoAnimates) {
    tb.step();
    std::size_t notif = index_of("Canales de notificaciones creados"), social = index_of("Inicializando..."),
                catalogo = index_of("Catálogo de meditaciones cargado");
    // Together with the two comparisons below this proves that all three lines were logged: a
    // missing one would have the index g_log.size(), which is not less than that of the catalogue
    // line.
    ASSERT_LT(catalogo, g_log.size());
    EXPECT_LT(notif, social);
    EXPECT_LT(social, catalogo);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Canales de notificaciones creados"), 1);
    EXPECT_EQ(tb.notifications.channel_order.size(), 4u);
    EXPECT_EQ(tb.engine.target_frame_rate(), 60);
    EXPECT_NE(tb.engine.find("ControladorNotificaciones"), nullptr);
    EXPECT_NE(tb.engine.find("TweenManager"), nullptr);
}

TEST_F(Arranque, SkipOnTheFirstRunScreenStoresTheFlagAndOpensTheMainMenu) {
    tb.step();
    until_move();
    tb.step();
    tap("RegistroTutorial/BtnSaltar");
    // Checked before the next step: the tap itself stores the flag, and the screen changes
    // afterwards.
    EXPECT_EQ(tb.preferences.get_int("RegistroTutorial", -1), 1);
    EXPECT_FALSE(DatosJuego::mostrarPrimeraVez());
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

// A damaged store that lost the first-run flag opens the first-run screen:
// the user hears of it there, and the main menu after it does not say it again.
TEST_F(Arranque, TroublesOfTheStoreAreToldOnTheFirstScreenThatComes) {
    struct Caso {
        const char* nombre;
        PreferenceStatus estado;
        const char* enElRegistro;
        const char* enElMenu;
    } const casos[] = {
        {"reset", {true, true, false}, "Progreso recuperado", nullptr},
        {"read only", {false, false, true}, "No se puede guardar", nullptr},
        {"both", {true, false, false}, "No se puede guardar", "Progreso recuperado"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        AvisoAlmacen::Reiniciar();
        // Skipping in the previous row stored the flag, which would send this run straight to the
        // main menu.
        tb.preferences.delete_key("RegistroTutorial");
        tb.preferences.condition = k.estado;
        tb.engine.load_screen(kPantallaInicial);
        tb.step();
        until_move();
        tb.step();
        ASSERT_EQ(tb.engine.current_screen(), "RegistroTutorial");
        // Visits both screens in the order the user meets them. For "both" each screen tells one
        // trouble; in the other rows the menu's window must stay hidden.
        for (const std::string pantalla : {"RegistroTutorial", "MainMenu"}) {
            const char* titulo = pantalla == "MainMenu" ? k.enElMenu : k.enElRegistro;
            tb.step(10);
            const std::string ventana = pantalla + "/MensajeAlmacen";
            Node* v = tb.engine.find(ventana);
            ASSERT_NE(v, nullptr) << pantalla;
            EXPECT_EQ(v->active_in_hierarchy(), titulo != nullptr) << pantalla;
            if (titulo) {
                EXPECT_EQ(tb.engine.find(ventana + "/PopUp/Titulo")->get<Text>()->content, titulo);
                // Read but not writable: the progress shown is the stored one.
                const std::string texto = tb.engine.find(ventana + "/PopUp/Descripcion")->get<Text>()->content;
                // Only the "read only" row expects the words "a salvo". In "both" saving fails
                // too, but the store is not read-only, so the text must not promise that.
                EXPECT_EQ(texto.find("a salvo") != std::string::npos, k.estado.read_only && !k.estado.saving) << texto;
                tap(ventana + "/PopUp/BtnAceptar");
            }
            // Only the first pass moves on; the main menu is the last stop before the next row
            // reloads the splash.
            if (pantalla == "RegistroTutorial") {
                tap("RegistroTutorial/BtnSaltar");
                tb.step();
            }
        }
    }
}

TEST_F(Arranque, EverySectionIsReachableFromTheMainMenuAndBack) {
    // The return button is given as a full path because it sits inside a panel on some screens, as
    // in "MenuOpciones/Ajustes/BtnRegresar".
    struct Puerta {
        const char* boton;
        const char* pantalla;
        const char* regreso;
    } puertas[] = {{"BtnMeditaciones", "MenuMeditaciones", "MenuMeditaciones/PanelTemas/BtnRegresar"},
                   {"BtnMensajeAngelical", "MensajeAngelical", "MensajeAngelical/BtnRegresar"},
                   {"BtnNiveles", "Niveles", "Niveles/BtnRegresar"},
                   {"BtnOpciones", "MenuOpciones", "MenuOpciones/Ajustes/BtnRegresar"},
                   {"BtnDiario", "Diario", "Diario/BtnRegresar"}};
    tb.system.reachable = false;  // no theme sync: nothing waits on a server
    // Requested before any step has run, so the test begins in the main menu without waiting for
    // the splash.
    tb.engine.load_screen("MainMenu");
    tb.step();
    for (auto p : puertas) {
        tap(std::string("MainMenu/") + p.boton);
        tb.step();
        ASSERT_EQ(tb.engine.current_screen(), p.pantalla);
        // Lets the section run a few frames before leaving, so its start-up work is exercised too.
        tb.step(5);
        tap(p.regreso);
        tb.step();
        ASSERT_EQ(tb.engine.current_screen(), "MainMenu");
    }
}
