/*
 * Drives ControladorFacebook against a fake social SDK and a recording HTTP server, and checks
 * what is called, stored and sent, and in which order. A test starts an action and then answers
 * the SDK's pending request by hand, so the state between request and answer can be examined. A
 * login leads to two Graph requests and a registration with the API, and a logout clears the
 * session and tells the API. Server traffic runs in the background, so tests wait for it with
 * Hasta, or let time pass with Durante to show that nothing came.
 */
#include "shell/services/controlador_facebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/entorno_red.h"
#include "net/mi_servicio_data.h"
#include "state/datos_jugador.h"
#include "support/servidor_grabador.h"

using platform::SocialSdk;

namespace {

// These must match the controller's Graph paths character for character: they appear in the
// recorded calls and tell answer_graph which request to answer.
const std::string kDatos = "me?fields=last_name,email,first_name,gender";
const std::string kFoto = "/me/picture?redirect=false&height=200&width=200";

class Facebook : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        // The callbacks are static and outlive a test. One left over from Anota would point to a
        // fixture that no longer exists.
        ControladorFacebook::ReiniciarCallbacks();
        platform::services().settings.api_host = servidor.Base();
        // Lets LogIn go straight to the SDK; the tests about starting it set this back to false.
        tb.social.is_initialized = true;
    }

    platform::testing::FakeSocialSdk& sdk() { return tb.social; }
    // The fields are error, cancelled, id and token, so this answers the pending login with a
    // success.
    bool Logueado(std::string id = "1001", std::string token = "tok-123") {
        return sdk().answer_login({"", false, std::move(id), std::move(token)});
    }
    bool Registro() { return !servidor.A("/api/user/loginfacebook").empty(); }
    // The request reaching the server is not enough: the client's own task must also have ended
    // before the test goes on.
    bool Registrado() {
        return Hasta([&] { return Registro() && MiServicioData::contexto().running_count() == 0; });
    }
    std::vector<std::string> Orden() const { return orden; }
    // Makes a callback that adds its name to orden, which shows both whether it ran and in what
    // order.
    ControladorFacebook::Callback Anota(std::string que) {
        return [this, que] { orden.push_back(que); };
    }

    ServidorGrabador servidor;
    std::vector<std::string> orden;
};

}  // namespace

TEST_F(Facebook, InicializarArrancaElSdkOLoActivaSiYaEsta) {
    sdk().is_initialized = false;
    ControladorFacebook::Inicializar();
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"init"}));
    EXPECT_EQ(Lineas(), (std::vector<std::string>{"Inicializando..."}));
    // Activation and the dialog mode follow only once the init is answered; until then "init" is
    // the single call.
    ASSERT_TRUE(sdk().finish_init());
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"init", "activate_app", "share_dialog_mode feed"}));

    // Empties the record so that the second start is compared alone, without "init".
    sdk().calls.clear();
    ControladorFacebook::Inicializar();
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"activate_app", "share_dialog_mode feed"}));
}

TEST_F(Facebook, UnLoginLlamaALaPantallaAntesDeGuardarYLuegoPideDatosFotoYRegistro) {
    ControladorFacebook::LogIn([this] {
        // The token is not stored yet when the screen hears of the login.
        orden.push_back("login token=" + DatosJugador::fbToken() + " id=" + tb.preferences.get_string("FB_ID", "-"));
    });
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"log_in public_profile,email"}));
    ASSERT_TRUE(Logueado());
    // The empty token and the "-" default show that neither value was there when the callback ran.
    EXPECT_EQ(orden, (std::vector<std::string>{"login token= id=-"}));
    EXPECT_EQ(tb.preferences.get_string("FB_ID", ""), "1001");
    EXPECT_EQ(tb.credentials.get("FB_TOKEN"), "tok-123");
    // The id goes to the preferences, but the token only to the credentials store.
    EXPECT_FALSE(tb.preferences.has_key("FB_TOKEN"));
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"log_in public_profile,email", "graph GET " + kDatos,
                                                     "graph GET " + kFoto}));
    ASSERT_TRUE(Registrado());
    EXPECT_TRUE(ControladorFacebook::estaLogueado());
}

TEST_F(Facebook, SinSdkListoSoloLoArrancaYConUsuarioNoHaceNada) {
    sdk().is_initialized = false;
    ControladorFacebook::LogIn(Anota("login"));
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"init"}));
    sdk().finish_init();
    // Finishing the init does not report a login to the screen.
    EXPECT_TRUE(orden.empty());

    sdk().calls.clear();
    // With a user already logged in, LogIn makes no SDK call and runs none of the three callbacks.
    sdk().is_logged_in = true;
    ControladorFacebook::LogIn(Anota("login"), Anota("datos"), Anota("foto"));
    EXPECT_TRUE(sdk().calls.empty());
    EXPECT_TRUE(orden.empty());
}

TEST_F(Facebook, UnLoginFallidoOCanceladoNoGuardaNiLlama) {
    // Both results carry an id and a token, so it is the error or the cancelled flag that must
    // stop the save, not a missing value.
    struct Caso {
        const char* nombre;
        SocialSdk::LoginResult resultado;
    } casos[] = {{"error", {"sin red", false, "1001", "tok"}}, {"cancelado", {"", true, "1001", "tok"}}};
    for (const Caso& c : casos) {
        Lineas().clear();
        ControladorFacebook::LogIn(Anota("login"), Anota("datos"), Anota("foto"));
        ASSERT_TRUE(sdk().answer_login(c.resultado)) << c.nombre;
        EXPECT_TRUE(orden.empty()) << c.nombre;
        EXPECT_FALSE(tb.preferences.has_key("FB_ID")) << c.nombre;
        EXPECT_FALSE(tb.credentials.get("FB_TOKEN")) << c.nombre;
        EXPECT_EQ(sdk().pending_graph(), 0u) << c.nombre;
        EXPECT_NE(std::find(Lineas().begin(), Lineas().end(), "No se pudo loggear"), Lineas().end()) << c.nombre;
    }
    // A request that should not come can only be checked by giving it time to arrive.
    Durante(std::chrono::milliseconds(50));
    EXPECT_FALSE(Registro());
}

TEST_F(Facebook, LosDatosSinEmailGuardanLosNombresYConservanElEmail) {
    tb.preferences.set_string("Email", "antes@ejemplo.org");
    ControladorFacebook::LogIn(nullptr, Anota("datos"));
    ASSERT_TRUE(Logueado());
    // The answer has neither email nor gender. A missing field must leave the stored value alone,
    // not blank it.
    ASSERT_TRUE(sdk().answer_graph(kDatos, {"", false, {{"first_name", "Mateo"}, {"last_name", "Aranda"}}}));
    EXPECT_EQ(DatosJugador::nombre(), "Mateo");
    EXPECT_EQ(DatosJugador::apellido(), "Aranda");
    EXPECT_EQ(tb.preferences.get_string("Email", ""), "antes@ejemplo.org");
    EXPECT_EQ(orden, (std::vector<std::string>{"datos"}));
}

TEST_F(Facebook, UnErrorDeGraphNoGuardaNadaNiLlama) {
    ControladorFacebook::LogIn(nullptr, Anota("datos"), Anota("foto"));
    ASSERT_TRUE(Logueado());
    // The error comes with a first name, which shows that data beside an error is ignored.
    SocialSdk::GraphResult error{"Invalid OAuth access token", false, {{"first_name", "X"}}};
    ASSERT_TRUE(sdk().answer_graph(kDatos, error));
    ASSERT_TRUE(sdk().answer_graph(kFoto, error));
    EXPECT_EQ(DatosJugador::nombre(), "");
    Durante(std::chrono::milliseconds(50));
    EXPECT_TRUE(orden.empty());
}

TEST_F(Facebook, ElRegistroEsUnObjetoCompactoConSusCuatroMiembrosEnOrden) {
    ControladorFacebook::LogIn(nullptr);
    // The ñ checks that the token travels as UTF-8 and is not turned into an escape.
    ASSERT_TRUE(Logueado("1001", "tok-ñ"));
    ASSERT_TRUE(Registrado());
    auto r = servidor.A("/api/user/loginfacebook");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metodo, "POST");
    // Compared as text and not as parsed JSON, so member order, the absence of spaces and the
    // number type of app_id all count.
    EXPECT_EQ(r[0].cuerpo,
              R"({"appversion":"1.0.0","app_id":1,"tokendevice":"test-device-0001","accesstoken":"tok-ñ"})");
    EXPECT_EQ(r[0].Cabecera("Content-Type"), "application/json");
}

TEST_F(Facebook, SinConexionNoSeRegistraYLaSalidaSoloEsLocal) {
    tb.system.reachable = false;
    ControladorFacebook::LogIn(nullptr);
    ASSERT_TRUE(Logueado());
    ControladorFacebook::LogOut();
    Durante(std::chrono::milliseconds(100));
    // Covers both ends: no registration after the login and no logout request either, while the
    // token is still removed locally.
    EXPECT_TRUE(servidor.Peticiones().empty());
    EXPECT_FALSE(tb.credentials.get("FB_TOKEN"));
    EXPECT_FALSE(sdk().is_logged_in);
}

TEST_F(Facebook, LaSalidaLlevaElTokenAnteriorYBorraLasSieteClaves) {
    ControladorFacebook::LogIn(nullptr);
    ASSERT_TRUE(Logueado("1001", "tok-viejo"));
    // The Graph requests are left unanswered, so these keys are filled by hand to give the logout
    // something to remove.
    for (const char* k : {"Nombre", "Apellido", "Email", "Genero", "Edad"}) tb.preferences.set_string(k, "x");
    // A copy of the token in the preferences must go as well as the one in the credentials store.
    tb.preferences.set_string("FB_TOKEN", "copia-antigua");
    DatosJugador::fotoPerfil = platform::Sprite::named("img/algo.png");
    // Not one of the seven keys, so it must survive the logout.
    tb.preferences.set_int("NumeroPlumas", 40);

    ControladorFacebook::LogOut();
    EXPECT_EQ(sdk().calls.back(), "log_out");
    for (const char* k : {"FB_TOKEN", "FB_ID", "Nombre", "Apellido", "Email", "Genero", "Edad"})
        EXPECT_FALSE(tb.preferences.has_key(k)) << k;
    EXPECT_FALSE(tb.credentials.get("FB_TOKEN"));
    EXPECT_TRUE(DatosJugador::fotoPerfil.empty());
    EXPECT_EQ(tb.preferences.get_int("NumeroPlumas", 0), 40);
    EXPECT_FALSE(ControladorFacebook::estaLogueado());

    ASSERT_TRUE(Hasta([&] { return !servidor.A("/api/user/logout").empty(); }));
    auto r = servidor.A("/api/user/logout")[0];
    EXPECT_EQ(r.metodo, "GET");
    // The token is already gone from the store at this point, so the logout has to read it before
    // clearing and carry it in the request.
    EXPECT_EQ(r.Cabecera("Authorization"), "Bearer tok-viejo");
    EXPECT_EQ(r.Cabecera("Content-Type"), "application/json");
}

TEST_F(Facebook, LaFotoSeDescargaALaMemoriaYAvisaAunSiFalla) {
    struct Caso {
        const char* nombre;
        platform::Json respuesta;
        bool imagen;
    } casos[] = {
        {"buena", {{"data", {{"url", servidor.Base() + "/foto.bmp"}}}}, true},
        {"descarga fallida", {{"data", {{"url", "http://127.0.0.1:1/foto.png"}}}}, false},
        {"sin dirección", {{"data", platform::Json::object()}}, false},
    };
    for (const Caso& c : casos) {
        orden.clear();
        // An old photo is set first, so a failed download must be seen to clear it and not merely
        // leave it empty.
        DatosJugador::fotoPerfil = platform::Sprite::named("img/vieja.png");
        ControladorFacebook::ObtenerFotoPerfil(Anota("foto"));
        ASSERT_TRUE(sdk().answer_graph(kFoto, {"", false, c.respuesta})) << c.nombre;
        // The callback may come after a background download. orden was emptied above, so an
        // earlier case cannot satisfy this wait.
        ASSERT_TRUE(Hasta([&] { return !orden.empty(); })) << c.nombre;
        EXPECT_EQ(orden, (std::vector<std::string>{"foto"})) << c.nombre;
        EXPECT_EQ(DatosJugador::fotoPerfil.pixels != nullptr, c.imagen) << c.nombre;
        if (c.imagen) {
            EXPECT_EQ(DatosJugador::fotoPerfil.pixels->width, 2) << c.nombre;
        }
        if (!c.imagen) {
            EXPECT_TRUE(DatosJugador::fotoPerfil.empty()) << c.nombre;
        }
    }
}

TEST_F(Facebook, CompartirCanceladoNoLlamaYSoloLaInvitacionEnviadaSeConfirma) {
    ControladorFacebook::InvitarAmigos();  // no share ever: nothing to call
    ASSERT_TRUE(sdk().answer_app_request({"", true}));
    EXPECT_TRUE(orden.empty());

    ControladorFacebook::Compartir(Anota("primero"));
    EXPECT_EQ(sdk().last_share.link, VELUNORA_PAGINA_SOCIAL);
    EXPECT_EQ(sdk().last_share.title, "Velunora");
    EXPECT_EQ(sdk().last_share.description, "Descripcion Velunora");
    EXPECT_EQ(sdk().last_share.picture, "");
    // A cancelled share does not run its callback, yet the callback stays registered for the next
    // one.
    ASSERT_TRUE(sdk().answer_share({"", true}));
    EXPECT_TRUE(orden.empty());

    ControladorFacebook::Compartir();  // keeps "primero"
    // Unlike a cancellation, a share that ends in an error does run the callback, here the one
    // kept from before.
    ASSERT_TRUE(sdk().answer_share({"fallo del diálogo", false}));
    EXPECT_EQ(orden, (std::vector<std::string>{"primero"}));

    ControladorFacebook::Compartir(Anota("segundo"));
    ASSERT_TRUE(sdk().answer_share({"", false}));
    for (SocialSdk::AppRequestResult r : {SocialSdk::AppRequestResult{"", true}, SocialSdk::AppRequestResult{"x", false},
                                          SocialSdk::AppRequestResult{"", false}}) {
        // The name follows the result: cancelled gives "cancelada", the error "x" gives "fallida",
        // and neither gives "enviada". Only the last may reach orden.
        ControladorFacebook::InvitarAmigos(Anota(r.cancelled ? "cancelada" : r.error.empty() ? "enviada" : "fallida"));
        EXPECT_EQ(sdk().last_app_request.message, "Ven y prueba esta app de meditaciones");
        EXPECT_EQ(sdk().last_app_request.title, "Velunora");
        EXPECT_EQ(sdk().last_app_request.data, "");
        ASSERT_TRUE(sdk().answer_app_request(r));
    }
    // Only a sent invitation is confirmed, and it is never taken for a share.
    EXPECT_EQ(orden, (std::vector<std::string>{"primero", "segundo", "enviada"}));
}
