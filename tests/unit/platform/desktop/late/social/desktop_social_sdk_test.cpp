/*
 * Exercises the desktop social SDK against a server on this machine, with a simulated user in
 * place of a real browser. An SDK call opens a page, and the fixture notes its address and hands
 * it to a Navegador thread. That thread posts the page's form and carries the redirect back to the
 * loopback address where the SDK listens. The result arrives in a callback, which the tests wait
 * for with Hasta. Browser threads must be joined before their settings change and before the SDK
 * is destroyed.
 */
#include "platform/desktop/late/social/desktop_social_sdk.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/entorno_red.h"
#include "net/servidor_local.h"

using namespace platform;

namespace {

// Plays the user in the browser, on a thread of its own: fetches the page,
// submits the form of the chosen button and follows the answer back to the
// app, tampered with as the test asks.
class Navegador {
public:
    // ExtranosAntes / ExtranoDespues: someone else on the machine calls the
    // redirect address with a wrong or no state, before or after the user.
    enum class Truco { Ninguno, EstadoFalso, DosVeces, NoContesta, ExtranosAntes, ExtranoDespues };

    // Must equal the button's whole text. Neither this nor `truco` is guarded by `m_`, so the
    // tests change them while no browser thread is running.
    std::string boton = "Continuar como Lucía";
    Truco truco = Truco::Ninguno;

    // Returns at once, leaving the caller free while the page is answered. The thread gets its own
    // copy of the address because the caller's string may be gone by then.
    void Abrir(const std::string& url) {
        hilos_.emplace_back([this, url] { Jugar(url); });
    }
    void Esperar() {
        for (auto& h : hilos_) h.join();
        hilos_.clear();
    }
    // Destroying a std::thread that is still joinable ends the whole program, so this joins
    // whatever is left.
    ~Navegador() { Esperar(); }

    std::string Regreso() {
        std::lock_guard l(m_);
        return regreso_;
    }
    std::string Redireccion() {
        std::lock_guard l(m_);
        return redireccion_;
    }
    // What the strangers were answered since the last time asked.
    std::vector<int> Extranos() {
        std::lock_guard l(m_);
        return std::exchange(extranos_, {});
    }

private:
    static std::pair<std::string, std::string> Partir(const std::string& url) {
        std::smatch m;
        std::regex_match(url, m, std::regex(R"((https?://[^/]+)(/.*))"));
        return {m[1], m[2]};
    }
    static std::string Desescapar(std::string s) {
        // `&amp;` is undone last: `&amp;lt;` becomes the text `&lt;`, whereas undoing it first
        // would turn it into `<`.
        for (auto [de, a] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
            for (std::size_t i; (i = s.find(de)) != std::string::npos;) s.replace(i, std::strlen(de), a);
        return s;
    }

    // Runs on the browser's thread and makes no checks of its own: where a step fails it returns,
    // and the SDK gets no answer for that page. The test then sees the failure in the SDK's
    // result.
    void Jugar(const std::string& url) {
        auto [base, ruta] = Partir(url);
        {
            std::lock_guard l(m_);
            std::smatch m;
            if (std::regex_search(url, m, std::regex(R"(redirect_uri=([^&]*))"))) redireccion_ = m[1];
        }
        if (truco == Truco::NoContesta) return;
        httplib::Client web(base);
        auto pagina = web.Get(ruta);
        if (!pagina || pagina->status != 200) return;
        // The form whose button reads `boton`.
        std::regex form(R"re(<form method="post" action="([^"]*)">(.*?)</form>)re");
        // Takes the forms in page order and stops at the first whose button matches. The pattern's
        // `.` does not match a line break, so a form has to stand on one line to be found.
        for (auto it = std::sregex_iterator(pagina->body.begin(), pagina->body.end(), form); it != std::sregex_iterator();
             ++it) {
            std::string cuerpo = (*it)[2];
            if (cuerpo.find(">" + boton + "</button>") == std::string::npos) continue;
            httplib::Params campos;
            std::regex campo(R"re(<input type="hidden" name="([^"]*)" value="([^"]*)">)re");
            for (auto c = std::sregex_iterator(cuerpo.begin(), cuerpo.end(), campo); c != std::sregex_iterator(); ++c)
                campos.emplace((*c)[1], Desescapar((*c)[2]));
            // httplib does not follow redirects unless told to, so the 302 is seen here and its
            // Location can be altered before the app is called.
            auto r = web.Post((*it)[1].str(), campos);
            if (!r || r->status != 302) return;
            std::string vuelta = r->get_header_value("Location");
            // Replaces up to the next `&`: `state=abc&code=x` becomes `state=falso&code=x`, so the
            // code stays right and the state alone is wrong.
            if (truco == Truco::EstadoFalso) vuelta = std::regex_replace(vuelta, std::regex("state=[^&]*"), "state=falso");
            {
                // The lock ends with this block because `extrano` takes the same mutex later on
                // this thread, and std::mutex cannot be locked twice by one thread.
                std::lock_guard l(m_);
                regreso_ = vuelta;
            }
            auto [app, cb] = Partir(vuelta);
            auto extrano = [&, app = app, cb = cb] {
                // Cuts `/callback?state=a&code=b` down to `/callback`. The calls built from it
                // carry a wrong state with a code, a code without a state, and neither.
                std::string solo = cb.substr(0, cb.find('?'));
                for (std::string q : {solo + "?state=falso&code=robado", solo + "?code=robado", solo}) {
                    auto x = httplib::Client(app).Get(q);
                    // Taken after the call is over. A -1 stands for no HTTP answer, which keeps a
                    // closed address apart from one that refuses with a 400.
                    std::lock_guard l(m_);
                    extranos_.push_back(x ? x->status : -1);
                }
            };
            if (truco == Truco::ExtranosAntes) extrano();
            httplib::Client(app).Get(cb);
            if (truco == Truco::DosVeces) httplib::Client(app).Get(cb);
            if (truco == Truco::ExtranoDespues) extrano();
            return;
        }
    }

    std::mutex m_;
    std::string regreso_, redireccion_;
    std::vector<int> extranos_;
    std::vector<std::thread> hilos_;
};

class RedSocialEscritorio : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        ASSERT_FALSE(servidor.base().empty());
        // Short, because the cases that give no usable answer have to sit through the full wait.
        Crear(std::chrono::milliseconds(400));
    }
    // A page in the browser waits this long for the user. With `programa`,
    // that program is the browser instead of the one in the test.
    void Crear(std::chrono::milliseconds espera, std::vector<std::string> programa = {}) {
        // The old SDK goes first, so two of them are not alive on the same engine and credentials.
        // What it saved stays in `tb.credentials`, where the next one can find its session.
        sdk.reset();
        SocialConfig c;
        c.base_url = servidor.base();
        c.timeout = espera;
        c.browser = std::move(programa);
        if (c.browser.empty())
            c.open_browser = [this](const std::string& url) {
                abiertas.push_back(url);
                navegador.Abrir(url);
            };
        sdk.emplace(tb.engine, http, tb.credentials, c);
    }
    void TearDown() override {
        // The order matters: browser threads may still be calling the SDK's address, and the SDK
        // uses the engine and credentials of the base fixture.
        navegador.Esperar();
        sdk.reset();
        EntornoRed::TearDown();
    }

    // Runs one login from start to callback. If the callback does not come, the result returned
    // carries the error `no answer`, so a test fails on its checks instead of reading an empty
    // optional.
    SocialSdk::LoginResult Login() {
        std::optional<SocialSdk::LoginResult> r;
        sdk->log_in_with_read_permissions({"public_profile", "email"}, [&](const SocialSdk::LoginResult& x) { r = x; });
        // The user is done before the app looks: a second answer is already in.
        navegador.Esperar();
        EXPECT_TRUE(Hasta([&] { return r.has_value(); }));
        return r.value_or(SocialSdk::LoginResult{"no answer", false, "", ""});
    }
    SocialSdk::GraphResult Graph(const std::string& q) {
        std::optional<SocialSdk::GraphResult> r;
        sdk->graph_request(q, SocialSdk::HttpMethod::Get, [&](const SocialSdk::GraphResult& x) { r = x; });
        EXPECT_TRUE(Hasta([&] { return r.has_value(); }));
        return r.value_or(SocialSdk::GraphResult{"no answer", false, {}});
    }
    // Can anything still reach the redirect address of the page at `url`?
    bool Escucha(std::string url = "") {
        if (url.empty()) url = abiertas.empty() ? "" : abiertas.back();
        std::smatch r;
        std::string dir = std::regex_search(url, r, std::regex(R"(redirect_uri=([^&]*))")) ? r[1].str() : "";
        for (std::size_t i; (i = dir.find("%3A")) != std::string::npos;) dir.replace(i, 3, ":");
        for (std::size_t i; (i = dir.find("%2F")) != std::string::npos;) dir.replace(i, 3, "/");
        std::smatch m;
        if (!std::regex_search(dir, m, std::regex(R"(127\.0\.0\.1:(\d+))"))) return false;
        httplib::Client c("127.0.0.1", std::stoi(m[1]));
        c.set_connection_timeout(0, 200000);
        // Any HTTP answer counts, a 400 as well, since the question is whether something listens.
        // The call has no state, so a page still waiting takes it for a stranger's and goes on
        // waiting.
        return bool(c.Get("/callback"));
    }

    // Tokens last two seconds here, which lets the expiry test outlive one with a short sleep.
    ServidorLocal servidor{{"--token-lifetime", "2"}};
    Navegador navegador;
    std::vector<std::string> abiertas;
    std::optional<DesktopSocialSdk> sdk;
};

}  // namespace

TEST_F(RedSocialEscritorio, ElLoginConPkceDaElTokenYLoGuardaSoloEnLasCredenciales) {
    auto r = Login();
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.user_id, "100001");
    // The searches below need this: an empty token would be found at position 0 of any text, and
    // they would say nothing about where the token went.
    EXPECT_FALSE(r.token.empty());
    EXPECT_TRUE(sdk->logged_in());
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_NE(abiertas[0].find("code_challenge_method=S256"), std::string::npos);
    EXPECT_NE(abiertas[0].find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
    EXPECT_NE(abiertas[0].find("&state="), std::string::npos);
    // The code travelled, never the verifier or the token.
    EXPECT_EQ(abiertas[0].find("code_verifier"), std::string::npos);
    EXPECT_EQ(navegador.Regreso().find(r.token), std::string::npos);
    EXPECT_NE(tb.credentials.get("SOCIAL_SESSION").value_or("").find(r.token), std::string::npos);
    for (const auto& l : Lineas()) EXPECT_EQ(l.find(r.token), std::string::npos) << l;
    EXPECT_FALSE(Escucha());

    // Written without a leading slash here and with one for the picture below; both forms have to
    // be accepted.
    auto yo = Graph("me?fields=last_name,email,first_name,gender");
    ASSERT_EQ(yo.error, "");
    EXPECT_EQ(yo.answer["first_name"], "Lucía");
    EXPECT_EQ(yo.answer["email"], "lucia.ferrer@ejemplo.org");
    auto foto = Graph("/me/picture?redirect=false&height=200&width=200");
    ASSERT_EQ(foto.error, "");
    EXPECT_NE(foto.answer["data"]["url"].get<std::string>().find("/pictures/100001.png"), std::string::npos);

    sdk->log_out();
    EXPECT_FALSE(sdk->logged_in());
    EXPECT_FALSE(tb.credentials.get("SOCIAL_SESSION"));
}

TEST_F(RedSocialEscritorio, CancelarEnLaPaginaEsCancelado) {
    navegador.boton = "Cancelar";
    auto r = Login();
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.token.empty());
    EXPECT_FALSE(sdk->logged_in());
    EXPECT_FALSE(Escucha());
}

// Anyone on the machine can call the redirect address; only the page's own
// answer counts, and a stranger's call before or after it changes nothing.
TEST_F(RedSocialEscritorio, UnaLlamadaAjenaSeRechazaYElLoginSigue) {
    for (auto truco : {Navegador::Truco::ExtranosAntes, Navegador::Truco::ExtranoDespues}) {
        navegador.truco = truco;
        auto r = Login();
        EXPECT_EQ(r.error, "") << int(truco);
        EXPECT_FALSE(r.token.empty()) << int(truco);
        EXPECT_TRUE(sdk->logged_in()) << int(truco);
        // One 400 for each call in `extrano`. In the ExtranoDespues round this also shows the
        // address still answering after the user's reply, as a closed one would have given -1.
        EXPECT_EQ(navegador.Extranos(), (std::vector<int>{400, 400, 400})) << int(truco);
        EXPECT_FALSE(Escucha()) << int(truco);
        sdk->log_out();
    }
}

TEST_F(RedSocialEscritorio, UnToqueNuevoAbandonaLaPaginaPendienteYEmpiezaOtra) {
    // Five minutes rules out the timeout, so it has to be the second login that ends the first
    // attempt.
    Crear(std::chrono::minutes(5));
    navegador.truco = Navegador::Truco::NoContesta;
    std::optional<SocialSdk::LoginResult> primero;
    sdk->log_in_with_read_permissions({"public_profile", "email"}, [&](const SocialSdk::LoginResult& x) { primero = x; });
    navegador.Esperar();
    Durante(std::chrono::milliseconds(100));
    ASSERT_FALSE(primero) << "the page is still open";
    ASSERT_TRUE(Escucha());

    navegador.truco = Navegador::Truco::Ninguno;
    auto r = Login();
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.token.empty());
    EXPECT_TRUE(sdk->logged_in());
    ASSERT_TRUE(primero) << "the abandoned attempt is told";
    EXPECT_TRUE(primero->cancelled);
    EXPECT_TRUE(primero->token.empty());
    // The first page's address is passed to Escucha below because without one it would look at the
    // last page opened.
    ASSERT_EQ(abiertas.size(), 2u);
    EXPECT_FALSE(Escucha(abiertas[0])) << "the abandoned page's address is closed";
}

// A wrong state alone leaves the page waiting until its time is up.
TEST_F(RedSocialEscritorio, EstadoFalsoSegundaLlamadaOSilencioTerminanEnError) {
    // A false state and silence both end when the 400 ms wait runs out. Two valid answers end in
    // an error as well. In all three cases `cancelled` stays false, so the app can tell a failure
    // from a user who said no.
    for (auto truco : {Navegador::Truco::EstadoFalso, Navegador::Truco::DosVeces, Navegador::Truco::NoContesta}) {
        navegador.truco = truco;
        auto r = Login();
        EXPECT_FALSE(r.error.empty()) << int(truco);
        EXPECT_FALSE(r.cancelled) << int(truco);
        EXPECT_TRUE(r.token.empty()) << int(truco);
        EXPECT_FALSE(sdk->logged_in()) << int(truco);
        EXPECT_FALSE(Escucha()) << int(truco);
    }
}

TEST_F(RedSocialEscritorio, UnCodigoRepetidoSeRechazaYAnulaSuToken) {
    auto r = Login();
    ASSERT_EQ(r.error, "");
    // Someone who copied the code tries it again.
    std::smatch m;
    std::string vuelta = navegador.Regreso();
    ASSERT_TRUE(std::regex_search(vuelta, m, std::regex("code=([^&]*)")));
    httplib::Client c(servidor.base());
    // The redirect address and the verifier are made up too, yet the complaint expected below is
    // that the code has been used, so reuse has to be what the server reports.
    auto replay = c.Post("/oauth/access_token",
                         httplib::Params{{"grant_type", "authorization_code"},
                                         {"code", m[1]},
                                         {"client_id", "velunora"},
                                         {"redirect_uri", "http://127.0.0.1:1/callback"},
                                         {"code_verifier", std::string(43, 'a')}});
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 400);
    EXPECT_NE(replay->body.find("has been used"), std::string::npos);
    // The token from the first exchange has to stop working as well, since the reuse of its code
    // revokes it.
    auto yo = Graph("me?fields=first_name");
    EXPECT_FALSE(yo.error.empty());
}

TEST_F(RedSocialEscritorio, UnTokenCaducadoODesconocidoEsUnErrorDeGraph) {
    auto r = Login();
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(Graph("me?fields=first_name").error, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    // No request has been made since the sleep, so the SDK has to judge this from the expiry it
    // holds.
    EXPECT_FALSE(sdk->logged_in());
    auto yo = Graph("me?fields=first_name");
    EXPECT_NE(yo.error.find("access token"), std::string::npos) << yo.error;
    EXPECT_TRUE(yo.answer.empty());

    httplib::Client c(servidor.base());
    auto desconocido = c.Get("/me?fields=first_name", {{"Authorization", "Bearer inventado"}});
    ASSERT_TRUE(desconocido);
    EXPECT_EQ(desconocido->status, 401);
}

TEST_F(RedSocialEscritorio, LosDialogosVuelvenConSuResultado) {
    ASSERT_EQ(Login().error, "");
    struct Caso {
        const char* boton;
        bool compartir;
        bool cancelado;
    } casos[] = {{"Publicar", true, false}, {"Cancelar", true, true}, {"Enviar invitación", false, false},
                 {"Cancelar", false, true}};
    for (const Caso& c : casos) {
        navegador.boton = c.boton;
        // The two dialogs report different result types, so their error and cancelled flag are
        // copied into one pair for the checks below.
        std::optional<std::pair<std::string, bool>> r;
        if (c.compartir) {
            sdk->set_share_dialog_mode(SocialSdk::ShareDialogMode::Feed);
            sdk->share_link({"https://ejemplo.org/velunora", "Velunora", "Descripcion Velunora", ""},
                            [&](const SocialSdk::ShareResult& x) { r = {x.error, x.cancelled}; });
            // Checked before waiting: the SDK has to open the page within share_link itself, or
            // the last address would still be that of an earlier page.
            EXPECT_NE(abiertas.back().find("display=feed"), std::string::npos);
        } else {
            sdk->app_request({"Ven y prueba esta app de meditaciones", "Velunora", ""},
                             [&](const SocialSdk::AppRequestResult& x) { r = {x.error, x.cancelled}; });
        }
        ASSERT_TRUE(Hasta([&] { return r.has_value(); })) << c.boton;
        navegador.Esperar();
        EXPECT_EQ(r->first, "") << c.boton;
        EXPECT_EQ(r->second, c.cancelado) << c.boton;
        EXPECT_FALSE(Escucha()) << c.boton;
    }
}

// A browser that cannot be started, or gives up (xdg-open finding none exits
// with an error), ends the attempt at once, told apart from other errors,
// and the page's address closes; one that exits well leaves the page waiting.
TEST_F(RedSocialEscritorio, UnNavegadorQueFallaTerminaLaPaginaDeUnaVez) {
    ASSERT_EQ(Login().error, "");  // the dialogs need a session
    std::string registro = (std::filesystem::temp_directory_path() / ("paginas_" + std::to_string(getpid()))).string();
    // The shell names the address $0: it is the last word.
    auto anota = [&](int estado) {
        // The script adds the address to the file as one line, then exits with `estado`. The
        // quotes keep the shell from taking a `?` in the address as a file pattern.
        return std::vector<std::string>{"sh", "-c", "printf '%s\\n' \"$0\" >> '" + registro + "'; exit " +
                                                    std::to_string(estado)};
    };
    auto ultima = [&] {
        std::ifstream in(registro);
        std::string l, u;
        while (std::getline(in, l)) u = l;
        return u;
    };
    struct Caso {
        const char* nombre;
        std::vector<std::string> programa;
        bool anotada;
    };
    // Three ways to fail: a shell that notes the address and exits with 4, a program that exits
    // with an error at once, and one that cannot be started.
    const Caso casos[] = {{"sale con error", anota(4), true}, {"false", {"false"}, false},
                          {"no existe", {"velunora-navegador-que-no-existe"}, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // With a wait of five minutes, a quick result has to come from the browser's failure and
        // not from the timeout.
        Crear(std::chrono::minutes(5), c.programa);
        std::optional<SocialSdk::LoginResult> login;
        std::optional<SocialSdk::ShareResult> share;
        std::optional<SocialSdk::AppRequestResult> invitacion;
        // This SDK is new, so it has to take up the session that the first Login saved in the
        // credentials.
        sdk->init(nullptr, nullptr);
        sdk->log_in_with_read_permissions({"public_profile"}, [&](const SocialSdk::LoginResult& x) { login = x; });
        ASSERT_TRUE(Hasta([&] { return login.has_value(); }));
        EXPECT_TRUE(login->no_browser);
        EXPECT_FALSE(login->cancelled);
        EXPECT_FALSE(login->error.empty());
        EXPECT_TRUE(login->token.empty());
        if (c.anotada) {
            EXPECT_FALSE(Escucha(ultima()));
        }
        sdk->share_link({"https://ejemplo.org/velunora", "Velunora", "", ""},
                        [&](const SocialSdk::ShareResult& x) { share = x; });
        ASSERT_TRUE(Hasta([&] { return share.has_value(); }));
        EXPECT_TRUE(share->no_browser);
        sdk->app_request({"Ven", "Velunora", ""}, [&](const SocialSdk::AppRequestResult& x) { invitacion = x; });
        ASSERT_TRUE(Hasta([&] { return invitacion.has_value(); }));
        EXPECT_TRUE(invitacion->no_browser);
        if (c.anotada) {
            EXPECT_FALSE(Escucha(ultima()));
        }
    }

    Crear(std::chrono::minutes(5), anota(0));
    std::optional<SocialSdk::LoginResult> login;
    sdk->log_in_with_read_permissions({"public_profile"}, [&](const SocialSdk::LoginResult& x) { login = x; });
    // Polled because the shell needs a moment to write the address. Escucha calls it without a
    // state, which must not end the login.
    ASSERT_TRUE(Hasta([&] { return !ultima().empty() && Escucha(ultima()); }));
    Durante(std::chrono::milliseconds(200));
    EXPECT_FALSE(login) << "a browser that exits well leaves the page to the user";
    std::filesystem::remove(registro);
}

TEST_F(RedSocialEscritorio, CancelarAbandonaLaPaginaPendienteYCierraSuDireccion) {
    Crear(std::chrono::minutes(5));
    navegador.truco = Navegador::Truco::NoContesta;
    std::optional<SocialSdk::LoginResult> r;
    sdk->log_in_with_read_permissions({"public_profile", "email"}, [&](const SocialSdk::LoginResult& x) { r = x; });
    navegador.Esperar();
    ASSERT_TRUE(Escucha());
    sdk->cancel_dialog();
    ASSERT_TRUE(Hasta([&] { return r.has_value(); }));
    EXPECT_TRUE(r->cancelled);
    EXPECT_FALSE(r->no_browser);
    EXPECT_TRUE(r->token.empty());
    EXPECT_FALSE(Escucha());
    EXPECT_FALSE(sdk->logged_in());
    sdk->cancel_dialog();  // nothing pending: nothing happens
    Durante(std::chrono::milliseconds(50));
}
