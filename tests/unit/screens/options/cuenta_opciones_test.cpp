/*
 * Checks the account side of the options screen: signing in and out, sharing, inviting, the
 * profile picture and the feathers paid for them. A request leaves through a tap or a controller
 * call and stays pending in the fake SDK tb.social until the test answers it, so the state before
 * and after the answer can be checked apart. Conditions the opening screen must see, such as
 * is_logged_in, are set before Abrir. The feather count, the first-login flag and the date of the
 * last share live in DatosJuego and carry over from one opening to the next within a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "pantalla_prueba.h"
#include "screens/options/controlador_opciones.h"
#include "shell/services/controlador_facebook.h"
#include "state/datos_juego.h"
#include "state/datos_jugador.h"
#include "ui/mensaje_pop_up.h"

using namespace platform;

namespace {

// The account parts of the options screen, with the social SDK answered by
// the test.
class CuentaOpciones : public PantallaPrueba<ControladorOpciones> {
protected:
    CuentaOpciones() : PantallaPrueba("MenuOpciones", 0.05f) {}
    void SetUp() override {
        PantallaPrueba::SetUp();
        // The callbacks belong to the class and not to an object, so without this reset one test's
        // handlers could still be registered in the next.
        ControladorFacebook::ReiniciarCallbacks();
        tb.social.is_initialized = true;
    }
    std::string Nombre() { return c->tituloNombreUsuario->content; }
    std::string Boton() { return c->txtBtnFb->content; }
    std::string TituloMensaje() { return N("MensajePopUp/PopUp/Titulo")->get<Text>()->content; }
    // Answers the pending sign-in with success: no error text and not cancelled. The result is
    // false when no sign-in is waiting, which the cancel test relies on.
    bool Login() { return tb.social.answer_login({"", false, "100001", "tok"}); }
    Node* Ventana(const std::string& n) { return N("VentanasInformativas/Ventanas/" + n); }
};

}  // namespace

TEST_F(CuentaOpciones, AlAbrirMuestraLaCuentaSegunElSdk) {
    tb.preferences.set_string("Nombre", "Lucía");
    tb.preferences.set_string("Apellido", "Ferrer");
    tb.social.is_logged_in = true;
    Abrir();
    EXPECT_EQ(Nombre(), "Lucía Ferrer");
    EXPECT_EQ(Boton(), "Desconectarse de Facebook");
    EXPECT_EQ(tb.social.pending_graph(), 1u);  // the picture, asked for again
    // The activation call has to come before anything else the screen asks of the SDK.
    EXPECT_EQ(tb.social.calls.front(), "activate_app");

    tb.social.is_logged_in = false;
    tb.social.calls.clear();
    Abrir();
    // No line here removes the stored names, so the empty label must come from the sign-in state
    // rather than from the preferences.
    EXPECT_EQ(Nombre(), "");
    EXPECT_EQ(Boton(), "Conectarse con Facebook");
}

TEST_F(CuentaOpciones, ElPrimerLoginPagaUnaVezYUnoTrasSalirNoPaga) {
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    EXPECT_EQ(tb.social.calls.back(), "log_in public_profile,email");
    ASSERT_TRUE(Login());
    EXPECT_EQ(Boton(), "Desconectarse de Facebook");
    EXPECT_TRUE(Visible("MensajePopUp"));
    EXPECT_EQ(TituloMensaje(), "!Gracias por registrarte!");
    EXPECT_EQ(tb.engine.find("MenuOpciones/MensajePopUp/PopUp/Plumas/NumPlumas")->get<Text>()->content, "10");
    // The count starts at 10 and the first sign-in adds 10. The reward is already there although
    // the request for the name is still unanswered.
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
    // The answer is matched to the request by its exact text, so a change in the fields asked for,
    // or in their order, fails here.
    ASSERT_TRUE(tb.social.answer_graph("me?fields=last_name,email,first_name,gender",
                                       {"", false, {{"first_name", "Lucía"}, {"last_name", "Ferrer"}}}));
    EXPECT_EQ(Nombre(), "Lucía Ferrer");

    c->mensaje->Ocultar();
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");  // disconnects
    EXPECT_EQ(tb.social.calls.back(), "log_out");
    EXPECT_EQ(Boton(), "Conectarse con Facebook");
    EXPECT_EQ(Nombre(), "");
    // Signing out erases the stored name and the token, but not the record that the first-login
    // reward was paid; the second sign-in below depends on that.
    EXPECT_FALSE(tb.preferences.has_key("Nombre"));
    EXPECT_FALSE(tb.credentials.get("FB_TOKEN"));

    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    ASSERT_TRUE(Login());
    EXPECT_FALSE(Visible("MensajePopUp"));
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
}

TEST_F(CuentaOpciones, LaRecompensaPagadaEnElRegistroNoSePagaOtraVez) {
    // Stands for a reward already paid during registration. It is cleared before the screen opens,
    // and the count then stays at its initial 10.
    DatosJuego::setPrimerLoginFB(false);
    Abrir();
    c->ConectarseFB();
    ASSERT_TRUE(Login());
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_FALSE(Visible("MensajePopUp"));
}

// A count near the top of what the store holds stays at the top, and the
// first sign-in still pays only once.
TEST_F(CuentaOpciones, LasRecompensasNoDesbordanLasPlumas) {
    constexpr int kTope = std::numeric_limits<int>::max();
    struct Caso {
        const char* nombre;
        std::function<void()> ganar;
    } casos[] = {{"primer login",
                  [this] {
                      c->ConectarseFB();
                      // ASSERT_TRUE inside a lambda returns from the lambda alone, so after a
                      // failure here the checks in the loop below still run.
                      ASSERT_TRUE(Login());
                  }},
                 {"compartir", [this] {
                      tb.social.is_logged_in = true;
                      c->OnCompartirFB();
                      ASSERT_TRUE(tb.social.answer_share({"", false}));
                  }}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // Three below the limit, a reward of 10 would go 7 past it, and signed overflow is
        // undefined in C++. The sum must therefore stop at kTope, while the message still shows.
        DatosJuego::setNumPlumas(kTope - 3);
        Abrir();
        k.ganar();
        EXPECT_TRUE(Visible("MensajePopUp"));
        EXPECT_EQ(DatosJuego::numPlumas(), kTope);
    }
    // A reward cut short by the limit still counts as paid.
    EXPECT_FALSE(DatosJuego::primerLoginFB());
}

TEST_F(CuentaOpciones, SinConexionConectarYDesconectarSeRechazan) {
    tb.system.reachable = false;
    for (bool logueado : {false, true}) {
        tb.social.is_logged_in = logueado;
        // Cleared in each round so that the loop below sees the calls of this opening and this
        // attempt alone.
        tb.social.calls.clear();
        Abrir();
        c->ConectarseFB();
        EXPECT_TRUE(Visible("MensajeError")) << logueado;
        for (const auto& llamada : tb.social.calls) {
            EXPECT_NE(llamada, "log_out") << logueado;
            // With a start position of 0, rfind can match at the beginning only, so this tests for
            // a prefix. The real call carries its permissions after \"log_in\", and an equality
            // test would miss it.
            EXPECT_EQ(llamada.rfind("log_in", 0), std::string::npos) << logueado;
        }
        EXPECT_EQ(Boton(), logueado ? "Desconectarse de Facebook" : "Conectarse con Facebook");
    }
}

TEST_F(CuentaOpciones, ElBonoDeCompartirComparaAnioMesYDiaUnoTrasOtro) {
    // The dates fit a rule that looks at year, month and day separately and pays if one of them is
    // greater than before. 31 December to 1 January pays through the year, and 15 June back to 20
    // May pays because 20 is above 15. 15 June back to 10 June has no greater part and pays
    // nothing.
    struct Caso {
        const char* nombre;
        DateTime ultima, ahora;
        bool paga;
    } casos[] = {
        {"primera vez", DateTime::min(), {2026, 3, 14, 10, 0, 0}, true},
        {"31 dic -> 1 ene", {2026, 12, 31, 23, 0, 0}, {2027, 1, 1, 0, 30, 0}, true},
        {"el mismo día", {2026, 3, 14, 8, 0, 0}, {2026, 3, 14, 22, 0, 0}, false},
        {"reloj atrás 15 jun -> 20 may", {2026, 6, 15, 9, 0, 0}, {2026, 5, 20, 9, 0, 0}, true},
        {"reloj atrás 15 jun -> 10 jun", {2026, 6, 15, 9, 0, 0}, {2026, 6, 10, 9, 0, 0}, false},
    };
    tb.social.is_logged_in = true;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        // The count is put back to 10 in each round, so the expected 20 or 10 does not depend on
        // the cases before it.
        DatosJuego::setNumPlumas(10);
        DatosJuego::setFechaUltimaShare(k.ultima);
        tb.clock.current = k.ahora;
        Abrir();
        Tocar("Ajustes/Scroll/Lista/OpcionCompartir");
        EXPECT_EQ(tb.social.last_share.title, "Velunora");
        ASSERT_TRUE(tb.social.answer_share({"", false}));
        EXPECT_EQ(DatosJuego::numPlumas(), k.paga ? 20 : 10);
        // Every share that went out is confirmed; the feathers come once a day.
        EXPECT_TRUE(Visible("MensajePopUp"));
        // The stored date moves only with a paid share; an unpaid one leaves the earlier date in
        // place.
        EXPECT_EQ(DatosJuego::fechaUltimaShare().day, k.paga ? k.ahora.day : k.ultima.day);
        // The two titles differ only in the capital C, which tells the paid confirmation from the
        // unpaid one.
        EXPECT_EQ(TituloMensaje(), k.paga ? "¡Gracias por Compartir!" : "¡Gracias por compartir!");
    }
}

TEST_F(CuentaOpciones, DosComparticionesElMismoDiaPaganUnaYUnaCanceladaNada) {
    tb.social.is_logged_in = true;
    Abrir();
    c->OnCompartirFB();
    // The second field marks the share as cancelled. It must not use up the day's bonus either,
    // since the first completed share below still has to pay.
    ASSERT_TRUE(tb.social.answer_share({"", true}));
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_FALSE(Visible("MensajePopUp"));
    for (int i = 0; i < 2; ++i) {
        c->OnCompartirFB();
        ASSERT_TRUE(tb.social.answer_share({"", false}));
    }
    // 10 to begin with, 10 for the first completed share and nothing for the second, as the clock
    // has not been moved.
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
}

TEST_F(CuentaOpciones, CompartirSinCuentaPideConectarseYSinConexionAvisa) {
    Abrir();
    c->OnCompartirFB();
    // Without an account the share turns into the window that offers to connect, and no link is
    // sent.
    EXPECT_EQ(c->ventanaActiva, c->ventanaContectarFB);
    EXPECT_TRUE(c->ventanaContectarFB->active_self());
    // The macro has to expand to a string literal, because it is joined to the text before it at
    // compile time.
    EXPECT_TRUE(tb.social.calls.back() != "share_link " VELUNORA_PAGINA_SOCIAL);

    tb.social.is_logged_in = true;
    tb.system.reachable = false;
    Abrir();
    c->OnCompartirFB();
    EXPECT_TRUE(Visible("MensajeError"));
}

TEST_F(CuentaOpciones, AmigosSinCuentaMuestraConectarYElLoginLosTraeSinOtroDeslizamiento) {
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaAmigos");
    tb.step(6);
    Node* amigos = Ventana("Amigos");
    // The window the user asked for is kept in reserve while the connect window takes its place in
    // the container.
    EXPECT_EQ(c->ventanaEnReserva, amigos);
    EXPECT_TRUE(c->ventanaContectarFB->active_self());
    EXPECT_FALSE(amigos->active_self());
    Tocar("VentanasInformativas/Ventanas/Conectar con Facebook/BtnConectar");
    ASSERT_TRUE(Login());
    // No frame is stepped between the answer and these checks: the two windows must be swapped at
    // once inside the container, which stays at x = 0 instead of sliding in again.
    EXPECT_TRUE(amigos->active_self());
    EXPECT_FALSE(c->ventanaContectarFB->active_self());
    EXPECT_EQ(c->ventanasInformativas->rect.anchored_position.x, 0.0f);
    EXPECT_EQ(c->tituloVentanaInformativa->content, "Amigos");

    // Back: the friends window goes with the container.
    c->mensaje->Ocultar();
    c->OnBtnRegresarVentaInformativa();
    // The reserve is emptied as soon as back is pressed, while the window itself stays until the
    // slide out has ended. A reserve left set could bring the friends window back on a later
    // sign-in.
    EXPECT_EQ(c->ventanaEnReserva, nullptr);
    tb.step(6);
    EXPECT_FALSE(amigos->active_self());
    EXPECT_FALSE(c->ventanasInformativas->active_self());
}

TEST_F(CuentaOpciones, CompartirDesdeUnaVentanaNoPagaYLaCierra) {
    tb.social.is_logged_in = true;
    Abrir();
    c->OnBtnVerAmigosFB(Ventana("Amigos"));
    tb.step(6);
    Tocar("VentanasInformativas/Ventanas/Amigos/BtnCompartir");
    ASSERT_TRUE(tb.social.answer_share({"", false}));
    // A share made from inside a window earns nothing, unlike the one in the settings list, and
    // closes the window once it is answered.
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    tb.step(6);
    EXPECT_FALSE(c->ventanasInformativas->active_self());
    Tocar("Ajustes/Scroll/Lista/FilaAmigos");
    tb.step(6);
    Tocar("VentanasInformativas/Ventanas/Amigos/BtnInvitar");
    EXPECT_EQ(tb.social.calls.back(), "app_request");
    // A cancelled invitation says nothing; a sent one is confirmed.
    ASSERT_TRUE(tb.social.answer_app_request({"", true}));
    EXPECT_FALSE(Visible("MensajePopUp"));
    Tocar("VentanasInformativas/Ventanas/Amigos/BtnInvitar");
    ASSERT_TRUE(tb.social.answer_app_request({"", false}));
    EXPECT_TRUE(Visible("MensajePopUp"));
    EXPECT_EQ(TituloMensaje(), "¡Invitación enviada!");
}

TEST_F(CuentaOpciones, LaFotoSeMuestraRedondaYCentrada) {
    tb.social.is_logged_in = true;
    Abrir();
    auto px = std::make_shared<PixelImage>();
    px->width = px->height = 20;
    // A fully opaque square of 20 * 20 pixels, 4 bytes each, so a transparent pixel found later
    // can only come from the rounding.
    px->rgba.assign(20 * 20 * 4, 255);
    // The picture has to be in place before the call below, which takes it from this shared field.
    DatosJugador::fotoPerfil = Sprite{"", px};
    c->OnProfilePicCompleto();
    const Sprite& s = c->imgProfile->sprite;
    ASSERT_TRUE(s.pixels);
    // Alpha is the fourth byte of a pixel. For (10, 2) the index is (2 * 20 + 10) * 4 + 3 = 203.
    auto alfa = [&](int x, int y) { return s.pixels->rgba[(std::size_t(y) * 20 + std::size_t(x)) * 4 + 3]; };
    // A circle inside the square has a radius of 10. The centre of a corner pixel lies about 13.4
    // from the middle, hence outside it, while (10, 2) lies about 7.5 away and must stay opaque.
    EXPECT_EQ(alfa(0, 0), 0);
    EXPECT_EQ(alfa(19, 19), 0);
    EXPECT_EQ(alfa(10, 10), 255);
    EXPECT_EQ(alfa(10, 2), 255);
    EXPECT_EQ(c->imgProfile->node().rect.pivot, (Vec2{0.5f, 0.5f}));

    // A failed download keeps the silhouette.
    DatosJugador::fotoPerfil = {};
    c->OnProfilePicCompleto();
    EXPECT_TRUE(c->imgProfile->sprite.pixels);
}

TEST_F(CuentaOpciones, UnLoginQueLlegaTrasDejarLaPantallaNoLaToca) {
    Abrir();
    c->ConectarseFB();
    // The sign-in is still pending when the screen is left. The SDK accepts the answer afterwards,
    // but the options must not act on it: no feathers are paid and the first-login reward remains
    // available.
    tb.engine.load_screen("MainMenu");
    tb.step();
    ASSERT_TRUE(Login());
    tb.step();
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_TRUE(DatosJuego::primerLoginFB());
}

// Each way out to the browser says so when no browser could show its page,
// and pays nothing for it.
TEST_F(CuentaOpciones, SinNavegadorCadaAccionLoDiceYNoPaga) {
    struct Caso {
        const char* accion;
        bool conCuenta;
        std::function<void()> tocar;
    };
    const Caso casos[] = {
        {"conectarse", false, [this] { Tocar("Ajustes/Scroll/Lista/FilaCuenta"); }},
        {"compartir", true, [this] { Tocar("Ajustes/Scroll/Lista/OpcionCompartir"); }},
        {"invitar", true,
         [this] {
             Tocar("Ajustes/Scroll/Lista/FilaAmigos");
             tb.step(6);
             Tocar("VentanasInformativas/Ventanas/Amigos/BtnInvitar");
         }},
        {"calificar", false, [this] { Tocar("Ajustes/Scroll/Lista/FilaCalificar"); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.accion);
        tb.social.is_logged_in = caso.conCuenta;
        // Two switches are needed because the actions leave by two routes: connecting, sharing and
        // inviting through the SDK, rating through the system's own call to open a page.
        tb.social.browser_fails = true;
        tb.system.open_fails = true;
        Abrir();
        caso.tocar();
        // The failure is reported on a later frame, so the message cannot be there straight after
        // the tap.
        EXPECT_FALSE(Visible("MensajeNavegador"));  // the failure comes later
        tb.step(2);
        ASSERT_TRUE(Visible("MensajeNavegador"));
        auto* m = tb.engine.find("MenuOpciones/MensajeNavegador")->get<MensajePopUp>();
        EXPECT_EQ(m->titulo->content, "No se pudo abrir el navegador");
        EXPECT_NE(m->descripcion->content.find("navegador"), std::string::npos);
        EXPECT_FALSE(Visible("EsperaNavegador"));
        EXPECT_FALSE(Visible("MensajePopUp"));
        EXPECT_EQ(DatosJuego::numPlumas(), 10);
        // A sign-in that never reached the browser must leave the first-login reward unspent.
        EXPECT_TRUE(DatosJuego::primerLoginFB());
        Tocar("MensajeNavegador/PopUp/BtnAceptar");
        EXPECT_FALSE(Visible("MensajeNavegador"));
    }
    // Over all four rounds the system was asked for one page, the rating one. The attempt is
    // recorded even though opening it fails.
    EXPECT_EQ(tb.system.opened_urls, std::vector<std::string>{ControladorOpciones::urlProyecto});
}

TEST_F(CuentaOpciones, ElLoginEsperaAlNavegadorYCancelarLoTerminaSinPagar) {
    Abrir();
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    ASSERT_TRUE(Visible("EsperaNavegador"));
    EXPECT_EQ(tb.engine.find("MenuOpciones/EsperaNavegador/PopUp/Titulo")->get<Text>()->content,
              "Esperando al navegador…");
    EXPECT_TRUE(Visible("EsperaNavegador/PopUp/Anillo"));
    // The veil keeps the screen beneath from taking a second tap.
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    EXPECT_EQ(std::count(tb.social.calls.begin(), tb.social.calls.end(), "log_in public_profile,email"), 1);

    Tocar("EsperaNavegador/PopUp/BtnCancelar");
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_EQ(tb.social.calls.back(), "cancel_dialog");
    // Cancelling withdrew the request, so there is nothing left for an answer to reach.
    EXPECT_FALSE(Login()) << "the page was given up";
    EXPECT_FALSE(Visible("MensajePopUp"));
    EXPECT_FALSE(Visible("MensajeNavegador"));
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_TRUE(DatosJuego::primerLoginFB());
    EXPECT_EQ(Boton(), "Conectarse con Facebook");

    // The back key cancels too; a sign-in that fails ends the wait quietly,
    // one that succeeds ends it before the reward shows.
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    tb.engine.key(Key::Back);
    tb.step();
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_EQ(tb.social.calls.back(), "cancel_dialog");
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    // An error text without the refused mark ends the wait and shows no message, unlike a browser
    // that could not be opened.
    ASSERT_TRUE(tb.social.answer_login({"the page timed out", false, "", ""}));
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_FALSE(Visible("MensajeNavegador"));
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    ASSERT_TRUE(Login());
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_TRUE(Visible("MensajePopUp"));
    // The two cancelled attempts and the failed one left the first-login reward untouched, so this
    // first success pays it.
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
}

// Back from the network's page that the browser left the options for: the
// sign-in goes on by itself and ends as it would have; an answer refused on
// the way back says so and connects nobody. One begun elsewhere waits.
TEST_F(CuentaOpciones, UnLoginDeVueltaTerminaAlAbrirYUnaRespuestaRechazadaLoDice) {
    // The value names the screen where the sign-in began. It is not this one, so opening the
    // options must not start a sign-in.
    tb.social.returned_to = "RegistroTutorial";
    Abrir();
    EXPECT_EQ(std::count(tb.social.calls.begin(), tb.social.calls.end(), "log_in public_profile,email"), 0);
    EXPECT_FALSE(Visible("EsperaNavegador"));

    tb.social.returned_to = "MenuOpciones";
    SocialSdk::LoginResult rechazado{"the answer's state is not this sign-in's", false, "", ""};
    // The refused mark, not the error text, is what separates this answer from the plain failure
    // that stays quiet.
    rechazado.refused = true;
    Abrir();
    // Nothing was tapped: opening the screen resumed the sign-in. The calls are not cleared in
    // this test, so 1 is the total so far.
    ASSERT_EQ(std::count(tb.social.calls.begin(), tb.social.calls.end(), "log_in public_profile,email"), 1);
    EXPECT_TRUE(tb.social.returned_to.empty()) << "the answer is taken once";
    ASSERT_TRUE(tb.social.answer_login(rechazado));
    EXPECT_FALSE(Visible("EsperaNavegador"));
    ASSERT_TRUE(Visible("MensajeLogInRechazado"));
    auto* m = tb.engine.find("MenuOpciones/MensajeLogInRechazado")->get<MensajePopUp>();
    EXPECT_EQ(m->titulo->content, "No se pudo conectar");
    EXPECT_NE(m->descripcion->content.find("no se conectó ninguna cuenta"), std::string::npos);
    EXPECT_FALSE(Visible("MensajeNavegador"));
    EXPECT_EQ(Boton(), "Conectarse con Facebook");
    EXPECT_FALSE(tb.credentials.get("FB_TOKEN"));
    EXPECT_EQ(DatosJuego::numPlumas(), 10);

    // A plain failure or a cancel stays quiet, as before.
    Tocar("MensajeLogInRechazado/PopUp/BtnAceptar");
    Tocar("Ajustes/Scroll/Lista/FilaCuenta");
    ASSERT_TRUE(tb.social.answer_login({"", true, "", ""}));
    EXPECT_FALSE(Visible("MensajeLogInRechazado"));

    // Neither the refused nor the cancelled answer spent the reward, so the sign-in resumed by
    // this opening still pays 10.
    tb.social.returned_to = "MenuOpciones";
    Abrir();
    ASSERT_TRUE(Login());
    EXPECT_EQ(Boton(), "Desconectarse de Facebook");
    EXPECT_EQ(TituloMensaje(), "!Gracias por registrarte!");
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
    ASSERT_TRUE(tb.social.answer_graph("me?fields=last_name,email,first_name,gender",
                                       {"", false, {{"first_name", "Lucía"}, {"last_name", "Ferrer"}}}));
    EXPECT_EQ(Nombre(), "Lucía Ferrer");
}
