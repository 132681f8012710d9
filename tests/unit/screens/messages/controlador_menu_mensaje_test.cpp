/*
 * Drives the message screen through its real controller on the testing backend, from purchase to
 * sphere to message card, and checks the balance, the scrolling card, the fades and the list sync.
 * Each test sets preferences, the message list or reachability first and then calls Abrir, because
 * opening the screen is what spends a free message and starts the sync. Sync tests answer from a
 * local server and wait in real time, while animations advance only by counted frames. Some tests
 * call MostrarMensaje directly to reach the card without buying or turning the sphere.
 */
#include "screens/messages/controlador_menu_mensaje.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "net/servidor_fijo.h"
#include "platform/engine/scroll_view.h"
#include "platform/json.h"
#include "screens/messages/pantalla_mensaje.h"
#include "ui/curvas.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Relative to the screen's root: Nodo puts kRaiz in front of each path it is given.
const std::string kComprar = "CompraMensaje/Tarjeta/BtnComprar";

// `n` characters of text, each an accented letter: twice as many bytes as
// UTF-16 units.
std::string Acentos(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "á";
    return s;
}

class MenuMensaje : public PantallaMensaje {
protected:
    // Lets the sphere count its turns by the button, then fade out.
    void GirarHastaElMensaje() {
        // Taps during a spin are ignored, so each turn must end before the next tap. A spin counts
        // its turn on the 19th frame of 0.1 s; the tap's own frame and these 20 make 21. The 12
        // frames at the end outlast the one-second fade. The frame time stays at 0.1 s for the
        // rest of the test.
        tb.set_frame_time(0.1f);
        for (int i = 0; i < c->giros; ++i) {
            Tocar("Esfera/BtnEsfera");
            tb.step(20);
        }
        tb.step(12);
        ASSERT_TRUE(Visible("VistaMensaje"));
    }
    // A server answering every request with `cuerpo` after `espera`.
    std::unique_ptr<ServidorFijo> Servidor(std::string cuerpo, std::chrono::milliseconds espera = 0ms) {
        // The wait comes before the bookkeeping, so `peticiones` goes up when the answer is about
        // to leave, not when the request arrives. `ruta` is a plain string: read it only once the
        // answer's effect has been seen.
        auto s = std::make_unique<ServidorFijo>([this, cuerpo, espera](const ServidorFijo::Peticion& p) {
            std::this_thread::sleep_for(espera);
            ruta = p.ruta;
            ++peticiones;
            return ServidorFijo::Respuesta{200, "application/json", cuerpo};
        });
        // Must happen before Abrir, which sends the request. The caller holds the returned server
        // for as long as an answer is expected.
        services().settings.api_host = s->Base();
        return s;
    }
    // The stored list as raw JSON; an empty string means that nothing has been saved.
    std::string Guardada() { return tb.preferences.get_string(kClaveLista, ""); }

    std::atomic<int> peticiones{0};
    std::string ruta;
};

// ---- start-up and buying -------------------------------------------------------------

TEST_F(MenuMensaje, StartShowsTheBalanceThePriceAndTheTurnsOnThePurchaseView) {
    tb.preferences.set_int("NumeroPlumas", 23);
    Abrir();
    EXPECT_EQ(Texto("Plumas/TextoPlumas"), "23");
    EXPECT_EQ(Texto("CompraMensaje/Tarjeta/Precio/TextoPrecio"), "10");
    EXPECT_EQ(Texto("Esfera/TituloEsfera"), "Gira la esfera 7 veces");
    EXPECT_TRUE(Visible("CompraMensaje"));
    for (const char* oculto : {"Esfera", "VistaMensaje", "VistaLoader", "PopUpNoPlumas"})
        EXPECT_FALSE(Visible(oculto)) << oculto;
}

TEST_F(MenuMensaje, TenFeathersBuyAMessageAndNineShowTheDialog) {
    // The price is 10, so 10 leaves 0 and 31 leaves 21, while 9 and 0 stay as they were and bring
    // up the dialog.
    struct Caso {
        int plumas;
        bool compra;
        int despues;
    } casos[] = {{10, true, 0}, {9, false, 9}, {0, false, 0}, {31, true, 21}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.plumas);
        tb.preferences.set_int("NumeroPlumas", k.plumas);
        Abrir();
        // Counted after opening, so that saves made by Abrir are not taken for the purchase's.
        const int guardados = tb.preferences.saves;
        Tocar(kComprar);
        // The default of -1 keeps a missing key from passing as a balance of 0.
        EXPECT_EQ(tb.preferences.get_int("NumeroPlumas", -1), k.despues);
        EXPECT_EQ(Texto("Plumas/TextoPlumas"), std::to_string(k.despues));
        EXPECT_EQ(Visible("Esfera"), k.compra);
        EXPECT_EQ(Visible("CompraMensaje"), !k.compra);
        EXPECT_EQ(Visible("PopUpNoPlumas"), !k.compra);
        // The balance is saved the moment it changes.
        EXPECT_EQ(tb.preferences.saves > guardados, k.compra);
    }
    // The last case bought, so the dialog is hidden here; Texto reads a node's content whether it
    // is visible or not.
    EXPECT_EQ(Texto("PopUpNoPlumas/PopUp/Titulo"), "¡Te faltan plumas!");
}

TEST_F(MenuMensaje, TheFreeMessageShowsTheSphereWithoutChargeAndOnlyOnce) {
    DatosJuego::setMensajeGratis(true);
    Abrir();
    EXPECT_FALSE(DatosJuego::mensajeGratis());
    EXPECT_TRUE(Visible("Esfera"));
    EXPECT_FALSE(Visible("CompraMensaje"));
    EXPECT_EQ(Texto("Esfera/Contador/TextoVueltas"), "0/7");
    // A charge would have taken these 10 feathers down to 0.
    EXPECT_EQ(DatosJuego::numPlumas(), 10);

    Abrir();
    EXPECT_TRUE(Visible("CompraMensaje"));
    EXPECT_FALSE(Visible("Esfera"));
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
}

// ---- the message ---------------------------------------------------------------------------

TEST_F(MenuMensaje, ShortMessagesFitTheCardAndLongOnesScrollFromTheTop) {
    // The text scrolls from 320 UTF-16 units on. Counting bytes would make 638 of the 319 letters
    // and scroll too early; counting code points would make 319 of the 318 letters and the star,
    // which takes two units, and scroll too late.
    struct Caso {
        const char* nombre;
        std::string texto;
        bool desplaza;
    } casos[] = {
        {"319 accented", Acentos(319), false},
        {"320 accented", Acentos(320), true},
        // 318 letters and one character outside the basic plane: 320 units.
        {"320 with a star", Acentos(318) + "🌟", true},
        {"a line", "Respira: estoy contigo.", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        SoloElMensaje(k.texto);
        // Each pass spends 10 feathers, so the balance is filled again before the screen opens.
        tb.preferences.set_int("NumeroPlumas", 10);
        Abrir();
        Tocar(kComprar);
        GirarHastaElMensaje();
        EXPECT_FALSE(Visible("Esfera"));
        const Text& t = *Nodo("VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje").get<Text>();
        EXPECT_EQ(t.content, k.texto);
        ScrollView& vista = *Nodo("VistaMensaje/Tarjeta/Scroll").get<ScrollView>();
        EXPECT_EQ(vista.vertical, k.desplaza);
        EXPECT_EQ(vista.content->rect.size_delta.y, k.desplaza ? 1500.0f : 700.0f);
        EXPECT_EQ(vista.content->rect.size_delta.x, 0.0f);  // the width follows the anchors
        EXPECT_EQ(t.halign, HAlign::Left);
        EXPECT_EQ(t.valign, k.desplaza ? VAlign::Top : VAlign::Middle);
        // A scrolling text at its top reads 1, a short one reads 0; the offset of 0 checked next
        // holds for both.
        EXPECT_FLOAT_EQ(vista.normalized_position().y, k.desplaza ? 1.0f : 0.0f);
        EXPECT_EQ(vista.content->rect.anchored_position.y, 0.0f);
    }
}

TEST_F(MenuMensaje, AScrolledMessageLeavesTheNextOneAtTheTop) {
    SoloElMensaje(Acentos(600));
    Abrir();
    Tocar(kComprar);
    GirarHastaElMensaje();
    ScrollView& vista = *Nodo("VistaMensaje/Tarjeta/Scroll").get<ScrollView>();
    vista.set_normalized_position({0, 0});  // read to the end
    // Without a real offset here, the check at the end would pass even if nothing put the text
    // back.
    ASSERT_GT(vista.content->rect.anchored_position.y, 0.0f);
    Tocar("VistaMensaje/Tarjeta/BtnCerrar");
    EXPECT_TRUE(Visible("CompraMensaje"));
    EXPECT_FALSE(Visible("VistaMensaje"));

    // Same screen and same ScrollView, with no Abrir between, so the old position would still be
    // there unless showing a message resets it.
    c->MostrarMensaje();
    EXPECT_FLOAT_EQ(vista.normalized_position().y, 1.0f);
}

// A long message shows that it goes on: a fade at the bottom edge while
// more lies below, one at the top once some has scrolled away. A short one
// shows neither.
TEST_F(MenuMensaje, FadesAtTheEdgesSayThatALongMessageScrolls) {
    const std::string abajo = "VistaMensaje/Tarjeta/Scroll/DesvanecidoAbajo";
    const std::string arriba = "VistaMensaje/Tarjeta/Scroll/DesvanecidoArriba";
    SoloElMensaje(Acentos(600));
    Abrir();
    Tocar(kComprar);
    GirarHastaElMensaje();
    tb.step();
    EXPECT_TRUE(Visible(abajo));
    EXPECT_FALSE(Visible(arriba));
    ScrollView& vista = *Nodo("VistaMensaje/Tarjeta/Scroll").get<ScrollView>();
    // Halfway down there is text hidden on both sides, so both fades show at once.
    vista.set_normalized_position({0, 0.5f});
    tb.step();
    EXPECT_TRUE(Visible(abajo));
    EXPECT_TRUE(Visible(arriba));
    vista.set_normalized_position({0, 0});  // read to the end
    tb.step();
    EXPECT_FALSE(Visible(abajo));
    EXPECT_TRUE(Visible(arriba));

    Tocar("VistaMensaje/Tarjeta/BtnCerrar");
    // SoloElMensaje also drops the cached list, so the screen already open takes the new text
    // without being loaded again.
    SoloElMensaje("Respira: estoy contigo.");
    c->MostrarMensaje();
    tb.step();
    EXPECT_FALSE(Visible(abajo));
    EXPECT_FALSE(Visible(arriba));
}

TEST_F(MenuMensaje, TheTextFadesInOverASecondAfterAFifthOfASecond) {
    SoloElMensaje("Respira: estoy contigo.");
    Abrir();
    tb.set_frame_time(0.1f);
    const Text& t = *Nodo("VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje").get<Text>();
    c->MostrarMensaje();
    // Read before any frame runs: MostrarMensaje itself has to clear the alpha, or the whole text
    // would flash before fading in.
    EXPECT_EQ(t.color, (Color{1, 1, 1, 0}));
    // The delay takes the starting step and one frame; then ten frames
    // along EaseOutQuad.
    tb.step(1);
    EXPECT_EQ(t.color.a, 0.0f);
    tb.step(1);
    EXPECT_NEAR(t.color.a, Curvas::EaseOutQuad(0, 1, 0.1f), 1e-5);
    tb.step(4);
    EXPECT_NEAR(t.color.a, Curvas::EaseOutQuad(0, 1, 0.5f), 1e-5);
    EXPECT_EQ(t.color.r, 1.0f);
    tb.step(5);
    EXPECT_EQ(t.color, (Color{1, 1, 1, 1}));
}

TEST_F(MenuMensaje, BackGoesToTheMainMenu) {
    Abrir();
    Tocar("BtnRegresar");
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

// ---- the sync ---------------------------------------------------------------------------

TEST_F(MenuMensaje, WithoutNetworkThereIsNoRequestAndTheBuiltInListIsUsed) {
    // The answer is a valid list, so if nothing is stored it is because no request went out.
    auto servidor = Servidor(R"({"status":"ok","data":[{"id":1,"message":"nuevo"}]})");
    Abrir();
    // Nothing can be awaited when nothing should happen, so real time passes for a stray request
    // to reach the server.
    Durante(300ms);
    EXPECT_EQ(peticiones, 0);
    EXPECT_FALSE(Visible("VistaLoader"));
    EXPECT_EQ(Guardada(), "");
    EXPECT_GE(MensajesAngelicales::mensajes().size(), 40u);
}

TEST_F(MenuMensaje, TheSyncStoresTheDataListAndTheIndicatorShowsMeanwhile) {
    auto servidor =
        Servidor(R"({"status":"ok","data":[{"id":4,"message":"Desde el servidor, con cariño."}],"otro":1})", 100ms);
    tb.system.reachable = true;
    Abrir();
    EXPECT_TRUE(Visible("VistaLoader"));
    // The screen works while the indicator is up.
    Tocar(kComprar);
    EXPECT_TRUE(Visible("Esfera"));
    ASSERT_TRUE(Hasta([&] { return !Visible("VistaLoader"); }));
    EXPECT_EQ(ruta, "/api/message");
    // Only the entries of `data` are kept, with `message` stored as `mensaje`; `status` and `otro`
    // are dropped.
    EXPECT_EQ(Guardada(), R"([{"id":4,"mensaje":"Desde el servidor, con cariño."}])");
    EXPECT_EQ(MensajesAngelicales::ObtenerMensajeAngelical(), "Desde el servidor, con cariño.");
}

TEST_F(MenuMensaje, AnAnswerAfterTheScreenWasLeftStillStoresTheList) {
    // The 300 ms leave time to go back to the main menu before the answer comes.
    auto servidor = Servidor(R"({"status":"ok","data":[{"id":4,"message":"Tarde, pero llega."}]})", 300ms);
    tb.system.reachable = true;
    Abrir();
    Tocar("BtnRegresar");
    tb.step();
    ASSERT_EQ(tb.engine.current_screen(), "MainMenu");
    // The indicator went with its screen, so the stored list is the sign that the answer was
    // handled.
    ASSERT_TRUE(Hasta([&] { return !Guardada().empty(); }));
    EXPECT_EQ(Guardada(), R"([{"id":4,"mensaje":"Tarde, pero llega."}])");
    EXPECT_EQ(MensajesAngelicales::ObtenerMensajeAngelical(), "Tarde, pero llega.");
}

TEST_F(MenuMensaje, AFailingOrHostileAnswerKeepsThePreviousList) {
    const std::string previa = R"([{"id":1,"mensaje":"La de antes."}])";
    // Every body arrives with status 200, so only its content can reject it. One bad entry rejects
    // the whole list, even beside a good one, and the last body nests arrays 100000 deep.
    const std::string cuerpos[] = {
        "ERROR",
        "<html>",
        R"({"status":"error","error":"nada"})",
        R"({"status":"ok","data":[]})",
        R"({"status":"ok","data":{"id":1}})",
        R"({"status":"ok","data":[{"id":1,"message":"bien"},{"id":2}]})",
        R"({"status":"ok","data":[{"message":"sin número"}]})",
        R"({"status":"ok","data":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
    };
    tb.system.reachable = true;
    for (const std::string& cuerpo : cuerpos) {
        SCOPED_TRACE(cuerpo.substr(0, 60));
        tb.preferences.set_string(kClaveLista, previa);
        // Makes each pass read the list from preferences instead of one cached by the pass before.
        MensajesAngelicales::ReiniciarCache();
        auto servidor = Servidor(cuerpo);
        // The counter runs on across the bodies, so each pass compares with its own start.
        const int antes = peticiones;
        Abrir();
        ASSERT_TRUE(Hasta([&] { return !Visible("VistaLoader"); }));
        EXPECT_EQ(peticiones, antes + 1);
        EXPECT_EQ(Guardada(), previa);
        EXPECT_EQ(MensajesAngelicales::ObtenerMensajeAngelical(), "La de antes.");
    }
}

TEST_F(MenuMensaje, AFailedRequestTakesTheIndicatorDown) {
    tb.system.reachable = true;
    tb.preferences.set_string(kClaveLista, R"([{"id":1,"mensaje":"La de antes."}])");
    services().settings.api_host = "http://127.0.0.1:" + std::to_string(PuertoCerrado());
    Abrir();
    // Seen up first, since the wait below would also pass for an indicator that never appeared.
    EXPECT_TRUE(Visible("VistaLoader"));
    ASSERT_TRUE(Hasta([&] { return !Visible("VistaLoader"); }));
    EXPECT_EQ(MensajesAngelicales::ObtenerMensajeAngelical(), "La de antes.");
}

}  // namespace
