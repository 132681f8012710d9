/*
 * Runs the sign-up and tutorial screen against fake services: a test sets the account, network or
 * saved state, opens the screen with Abrir(), taps buttons and answers the pending sign-in itself.
 * The account state has to be set before Abrir(), since opening picks between the sign-up panel
 * and the tutorial. The checks read the title, the visible nodes and the saved plumas, which start
 * at 10. PaginasTutorial reuses the fixture with an account already signed in to test how the page
 * strip moves, its slides advanced by tb.step().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "pantalla_prueba.h"
#include "screens/account/controlador_registro_tutorial.h"
#include "screens/account/tutorial.h"
#include "shell/services/controlador_facebook.h"
#include "state/datos_juego.h"
#include "ui/custom_tweens.h"

using namespace platform;

namespace {

// Global because the log sink's lambda captures nothing; SetUp empties it so a test does not see
// lines from the one before.
std::vector<std::string> g_log;

class RegistroTutorial : public PantallaPrueba<ControladorRegistroTutorial> {
protected:
    RegistroTutorial() : PantallaPrueba("RegistroTutorial", 0.1f) {}
    void SetUp() override {
        PantallaPrueba::SetUp();
        g_log.clear();
        set_log_sink([](const std::string& l) { g_log.push_back(l); });
        ControladorFacebook::ReiniciarCallbacks();
        tb.social.is_initialized = true;
    }
    void TearDown() override { set_log_sink(nullptr); }

    std::string Titulo() { return N("Titulo")->get<Text>()->content; }
    // Answers the pending sign-in with success. It returns false when none is pending, as after a
    // cancel, so ASSERT_TRUE(Login()) also shows that a request was made.
    bool Login() { return tb.social.answer_login({"", false, "1001", "tok"}); }
};

}  // namespace

TEST_F(RegistroTutorial, SinCuentaAbreElRegistroConAppleOculto) {
    Abrir();
    EXPECT_EQ(Titulo(), "Registro");
    EXPECT_TRUE(Visible("Registro/BtnFacebook"));
    EXPECT_TRUE(Visible("Registro/BtnOtroMomento"));
    EXPECT_FALSE(Visible("Registro/BtnApple"));
    EXPECT_FALSE(Visible("Tutorial"));
    EXPECT_FALSE(Visible("VentanaMensaje"));
    EXPECT_TRUE(Visible("BtnSaltar"));
}

TEST_F(RegistroTutorial, ConCuentaAbreElTutorialDeUnaVez) {
    tb.social.is_logged_in = true;
    Abrir();
    EXPECT_EQ(Titulo(), "Tutorial");
    EXPECT_TRUE(Visible("Tutorial"));
    EXPECT_FALSE(Visible("Registro"));
}

TEST_F(RegistroTutorial, ElPrimerLoginPagaDiezPlumasYAnimaLaVentana) {
    Abrir();
    Tocar("Registro/BtnFacebook");
    EXPECT_EQ(tb.social.calls.back(), "log_in public_profile,email");
    ASSERT_TRUE(Login());
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
    EXPECT_FALSE(DatosJuego::primerLoginFB());
    ASSERT_TRUE(Visible("VentanaMensaje"));
    EXPECT_EQ(Titulo(), "Registro");  // the tutorial waits for the accept

    auto* grupo = N("VentanaMensaje")->get<Group>();
    auto* fondo = N("VentanaMensaje/FondoMensaje")->get<Image>();
    Node* caja = N("VentanaMensaje/PopUp");
    tb.step(4);  // 0.5 s with the start call: the fades are done
    EXPECT_FLOAT_EQ(grupo->alpha, 1.0f);
    EXPECT_EQ(fondo->color, (Color{0, 0, 0, 0.5f}));
    // The box settles more slowly than the fades: it is below 1.2 here, and exactly 1 five steps
    // later.
    EXPECT_LT(caja->rect.local_scale.x, 1.2f);
    tb.step(5);
    EXPECT_EQ(caja->rect.local_scale, (Vec3{1, 1, 1}));

    Tocar("VentanaMensaje/PopUp/BtnAceptar");
    EXPECT_FALSE(Visible("VentanaMensaje"));
    EXPECT_EQ(Titulo(), "Tutorial");
    EXPECT_TRUE(Visible("Tutorial"));
}

TEST_F(RegistroTutorial, ElPrimerLoginNoDesbordaLasPlumas) {
    // Ten plumas on top of this would pass the int limit by 7, so the total must stop at the
    // maximum; the first sign-in still counts as used.
    DatosJuego::setNumPlumas(std::numeric_limits<int>::max() - 3);
    Abrir();
    Tocar("Registro/BtnFacebook");
    ASSERT_TRUE(Login());
    EXPECT_TRUE(Visible("VentanaMensaje"));
    EXPECT_EQ(DatosJuego::numPlumas(), std::numeric_limits<int>::max());
    EXPECT_FALSE(DatosJuego::primerLoginFB());
}

TEST_F(RegistroTutorial, UnLoginPosteriorNoPagaYVaAlTutorial) {
    DatosJuego::setPrimerLoginFB(false);  // paid before, here or in the options
    Abrir();
    Tocar("Registro/BtnFacebook");
    ASSERT_TRUE(Login());
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_FALSE(Visible("VentanaMensaje"));
    EXPECT_EQ(Titulo(), "Tutorial");
}

TEST_F(RegistroTutorial, SinConexionMuestraElErrorYNoIntenta) {
    tb.system.reachable = false;
    Abrir();
    Tocar("Registro/BtnFacebook");
    EXPECT_TRUE(Visible("MensajeError"));
    EXPECT_EQ(N("MensajeError/PopUp/Titulo")->get<Text>()->content, "Sin conexión");
    EXPECT_TRUE(tb.social.calls.empty());
    EXPECT_EQ(Titulo(), "Registro");
}

TEST_F(RegistroTutorial, UnLoginQueLlegaConLaPantallaYaCerradaNoPagaNada) {
    Abrir();
    Tocar("Registro/BtnFacebook");
    // The screen changes at the next step, so after it the request is still open but its screen is
    // gone. The answer is taken, yet nothing is paid and the first sign-in stays unused.
    tb.engine.load_screen("MainMenu");
    tb.step();
    ASSERT_TRUE(Login());
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_TRUE(DatosJuego::primerLoginFB());
}

TEST_F(RegistroTutorial, OtroMomentoMuestraElTutorialYSaltarTerminaLaPrimeraVez) {
    Abrir();
    Tocar("Registro/BtnOtroMomento");
    EXPECT_EQ(Titulo(), "Tutorial");
    Tocar("BtnSaltar");
    EXPECT_FALSE(DatosJuego::mostrarPrimeraVez());
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

TEST_F(RegistroTutorial, AppleConErrorMuestraElAvisoYConExitoLaVentanaSinPlumas) {
    Abrir();
    // Called directly, since the button is hidden on this screen.
    c->OnBtnApple();
    AppleSignInArgs error;
    error.error = "cancelado";
    ASSERT_TRUE(tb.apple_sign_in.answer(false, error));
    EXPECT_TRUE(Visible("MensajeError"));
    EXPECT_EQ(N("MensajeError/PopUp/Titulo")->get<Text>()->content, "Error");
    EXPECT_EQ(N("MensajeError/PopUp/Descripcion")->get<Text>()->content, "No se pudo registrar con Apple.");
    EXPECT_EQ(g_log.back(), "A Sign in with Apple error has occured! cancelado");

    c->OnBtnApple();
    AppleSignInArgs ok;
    // The fourth field is a marked value to look for: the loop below fails if a log line contains
    // it, lines from the failed try included.
    ok.user_info = {"u-1", "ana@ejemplo.org", "Ana", "secreto-apple", "", {}};
    ASSERT_TRUE(tb.apple_sign_in.answer(true, ok));
    EXPECT_TRUE(Visible("VentanaMensaje"));
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_TRUE(DatosJuego::primerLoginFB());
    for (const auto& l : g_log) EXPECT_EQ(l.find("secreto-apple"), std::string::npos) << l;
}

// The strip: pages 830 units apart, moved by the drag's share of the travel.
class PaginasTutorial : public RegistroTutorial {
protected:
    void SetUp() override {
        RegistroTutorial::SetUp();
        // Signed in before opening, so the tutorial shows at once with no taps.
        tb.social.is_logged_in = true;
        Abrir();
        t = N("Tutorial")->get<Tutorial>();
        ASSERT_NE(t, nullptr);
    }
    float X() { return t->content->rect.anchored_position.x; }
    // Drags by `d` of the travel from where the strip is and lets go.
    void Arrastrar(float d) {
        // The start is told first, while the strip still stands where the drag begins. The travel
        // is 4 gaps of 830, 3320 units: d = 0.1 moves the strip 332 to the left, towards the next
        // page.
        t->OnDragStart();
        t->content->rect.anchored_position.x -= d * 4 * Tutorial::kAnchoPagina;
        t->OnDragEnd();
    }
    void IrA(int pagina) {
        // Places index and strip together with no slide, so the markers stay as they were.
        t->indexTutorial = pagina;
        t->content->rect.anchored_position.x = -Tutorial::kAnchoPagina * float(pagina);
    }
    std::string Marca(int i) {
        return N("Tutorial/Pager/Marca" + std::to_string(i + 1))->get<Image>()->sprite.resource;
    }
    Tutorial* t = nullptr;
};

TEST_F(PaginasTutorial, UnArrastreMueveUnaPaginaSoloMasAllaDelUmbral) {
    // Cases on both sides of the threshold, 0.075 of the travel or 249 units: 0.075 itself goes
    // back, 0.076 turns the page. Past either end the strip stays, and a long drag of 0.3 still
    // turns only one page.
    struct Caso {
        int desde;
        float d;
        int hasta;
    } casos[] = {{0, 0.1f, 1}, {2, 0.076f, 3}, {2, -0.08f, 1}, {2, 0.075f, 2}, {2, -0.075f, 2},
                 {4, 0.08f, 4}, {0, -0.1f, 0}, {1, 0.3f, 2}};
    for (const Caso& k : casos) {
        IrA(k.desde);
        Arrastrar(k.d);
        tb.step(5);
        EXPECT_EQ(t->indexTutorial, k.hasta) << k.desde << " " << k.d;
        EXPECT_FLOAT_EQ(X(), -830.0f * float(k.hasta)) << k.desde << " " << k.d;
        // A drag that falls short must set the markers too: the fourth case starts with page 1
        // still marked by the third and must end with page 2 marked.
        EXPECT_EQ(Marca(k.hasta), "img/pager_activo.svg") << k.desde << " " << k.d;
    }
}

TEST_F(PaginasTutorial, LasMarcasCambianAlTerminarElDeslizamiento) {
    Arrastrar(0.1f);
    EXPECT_EQ(Marca(0), "img/pager_activo.svg");
    // Two steps in, the slide is still under way and the old marker must stay; four steps are
    // enough to end it.
    tb.step(2);
    EXPECT_EQ(Marca(0), "img/pager_activo.svg");
    tb.step(2);
    EXPECT_EQ(Marca(1), "img/pager_activo.svg");
    EXPECT_EQ(Marca(0), "img/pager_inactivo.svg");
}

TEST_F(PaginasTutorial, UnArrastreDuranteElDeslizamientoLoDetieneYSaleDeDondeEsta) {
    Arrastrar(0.1f);  // towards page 1
    tb.step();
    float enCamino = X();
    ASSERT_LT(enCamino, 0.0f);
    ASSERT_GT(enCamino, -830.0f);
    Arrastrar(0.1f);  // on to page 2, from where the strip was dragged to
    float salida = X();
    tb.step(5);
    EXPECT_EQ(t->indexTutorial, 2);
    EXPECT_FLOAT_EQ(X(), -1660.0f);
    EXPECT_LT(salida, enCamino);
}

TEST_F(PaginasTutorial, AlVolverAlTutorialEmpiezaEnLaPrimeraPaginaYLasMarcasEsperan) {
    Arrastrar(0.1f);
    tb.step(5);
    Arrastrar(0.1f);
    tb.step(5);
    ASSERT_EQ(Marca(2), "img/pager_activo.svg");
    // Showing the panel again puts the strip and the index back at page 0 without a slide, and the
    // markers, which change at the end of one, keep page 2.
    N("Tutorial")->set_active(false);
    N("Tutorial")->set_active(true);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(t->indexTutorial, 0);
    EXPECT_EQ(Marca(2), "img/pager_activo.svg");
}

// A wheel notch or an arrow key turns one whole page, and the markers follow.
TEST_F(PaginasTutorial, LaRuedaYLasFlechasPasanPaginasEnteras) {
    const Vec2 centro{float(tb.engine.screen_width()) / 2, float(tb.engine.screen_height()) / 2};
    struct Paso {
        const char* nombre;
        float muescas;  // 0: a key instead
        Key tecla;
        int pagina;
    };
    // Each row goes on from the page the one before reached: 0, 1, 3, 4, 4, 3, 2. Moving a row
    // changes the pages expected after it.
    const Paso pasos[] = {
        {"one notch away", 1, Key::Back, 1},   {"two more", 2, Key::Back, 3},        {"right arrow", 0, Key::Right, 4},
        {"past the end", 0, Key::Right, 4},    {"one notch back", -1, Key::Back, 3}, {"left arrow", 0, Key::Left, 2},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        // The notches come with no step between them, so the second arrives before the first slide
        // has ended and must still count as a page.
        if (p.muescas > 0)
            for (int i = 0; i < int(p.muescas); ++i) tb.engine.pointer_scroll(centro, 1);
        else if (p.muescas < 0)
            tb.engine.pointer_scroll(centro, -1);
        else
            tb.engine.key(p.tecla);
        tb.step(5);
        EXPECT_EQ(t->indexTutorial, p.pagina);
        EXPECT_FLOAT_EQ(X(), -830.0f * float(p.pagina));
        EXPECT_EQ(Marca(p.pagina), "img/pager_activo.svg");
    }
}

TEST_F(RegistroTutorial, ElLoginEsperaAlNavegadorCancelarNoPagaYSinNavegadorLoDice) {
    Abrir();
    Tocar("Registro/BtnFacebook");
    ASSERT_TRUE(Visible("EsperaNavegador"));
    EXPECT_EQ(N("EsperaNavegador/PopUp/Titulo")->get<Text>()->content, "Esperando al navegador…");
    // Cancelling drops the pending request as well as the window, so a late answer finds nobody
    // waiting and the reward stays due.
    Tocar("EsperaNavegador/PopUp/BtnCancelar");
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_EQ(tb.social.calls.back(), "cancel_dialog");
    EXPECT_FALSE(Login()) << "the page was given up";
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_TRUE(DatosJuego::primerLoginFB());
    EXPECT_FALSE(Visible("VentanaMensaje"));
    EXPECT_FALSE(Visible("MensajeNavegador"));
    EXPECT_EQ(Titulo(), "Registro");

    tb.social.browser_fails = true;
    Tocar("Registro/BtnFacebook");
    tb.step(2);
    EXPECT_FALSE(Visible("EsperaNavegador"));
    ASSERT_TRUE(Visible("MensajeNavegador"));
    EXPECT_EQ(N("MensajeNavegador/PopUp/Titulo")->get<Text>()->content, "No se pudo abrir el navegador");
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_EQ(Titulo(), "Registro");

    // With a browser again, the wait ends when the sign-in comes back.
    Tocar("MensajeNavegador/PopUp/BtnAceptar");
    tb.social.browser_fails = false;
    Tocar("Registro/BtnFacebook");
    EXPECT_TRUE(Visible("EsperaNavegador"));
    ASSERT_TRUE(Login());
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_TRUE(Visible("VentanaMensaje"));
    // Neither the cancelled nor the failed try used up the first sign-in, so this one pays: 10 +
    // 10.
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
}

TEST_F(RegistroTutorial, UnLoginDeVueltaTerminaAlAbrirYUnaRespuestaRechazadaLoDice) {
    // With returned_to naming this screen, opening it starts the sign-in with no tap, and just
    // once.
    tb.social.returned_to = "RegistroTutorial";
    Abrir();
    ASSERT_EQ(std::count(tb.social.calls.begin(), tb.social.calls.end(), "log_in public_profile,email"), 1);
    SocialSdk::LoginResult rechazado{"the network refused: invalid_request", false, "", ""};
    // A refusal has its own message, apart from the one for a browser that does not open, and
    // leaves the first sign-in unused, as the paid second opening shows.
    rechazado.refused = true;
    ASSERT_TRUE(tb.social.answer_login(rechazado));
    ASSERT_TRUE(Visible("MensajeLogInRechazado"));
    EXPECT_EQ(N("MensajeLogInRechazado/PopUp/Titulo")->get<Text>()->content, "No se pudo conectar");
    EXPECT_FALSE(Visible("MensajeNavegador"));
    EXPECT_FALSE(Visible("EsperaNavegador"));
    EXPECT_EQ(DatosJuego::numPlumas(), 10);
    EXPECT_EQ(Titulo(), "Registro");

    tb.social.returned_to = "RegistroTutorial";
    Abrir();
    ASSERT_TRUE(Login());
    EXPECT_TRUE(Visible("VentanaMensaje"));
    EXPECT_EQ(DatosJuego::numPlumas(), 20);
}
