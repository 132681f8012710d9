// The social network's answers as the desktop SDK takes them, from a
// loopback server that answers whatever a case says: nothing it sends may
// throw, recurse without end or pass a member of the wrong type.
#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <mutex>
#include <optional>
#include <regex>
#include <string>

#include "net/entorno_red.h"
#include "net/servidor_fijo.h"
#include "platform/desktop/late/social/desktop_social_sdk.h"
#include "platform/desktop/late/social/social_answers.h"

using namespace platform;

namespace {

// Builds an object holding `niveles` arrays one inside another. The object counts as a level too:
// `Anidado(2)` is `{"first_name":[[]]}`, three deep.
std::string Anidado(int niveles) {
    return "{\"first_name\":" + std::string(std::size_t(niveles), '[') + std::string(std::size_t(niveles), ']') + "}";
}

// Gives the SDK a server that returns one prepared reply whatever the request. A test sets it with
// Responder, and the login's token exchange or the Graph call then has to read it.
class RespuestasRedSocial : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        SocialConfig c;
        c.base_url = servidor.Base();
        c.timeout = std::chrono::milliseconds(2000);
        // The user comes back at once with a code and the page's state.
        c.open_browser = [](const std::string& url) {
            std::smatch p;
            // The redirect address stands percent-encoded in the page's address. The call back is
            // made before this function returns, so the SDK must already be listening when it
            // opens the page.
            ASSERT_TRUE(std::regex_search(url, p, std::regex(R"(redirect_uri=http%3A%2F%2F127\.0\.0\.1%3A(\d+))")));
            int puerto = std::stoi(p[1]);
            ASSERT_TRUE(std::regex_search(url, p, std::regex("state=([^&]*)")));
            httplib::Client("127.0.0.1", puerto).Get("/callback?code=abc&state=" + p[1].str());
        };
        sdk.emplace(tb.engine, http, tb.credentials, c);
    }
    void TearDown() override {
        sdk.reset();
        EntornoRed::TearDown();
    }

    // Locked because the server's handler reads `respuesta` when a request comes in, and that need
    // not be on the test's thread.
    void Responder(const std::string& cuerpo, int estado = 200) {
        std::lock_guard l(m);
        respuesta = {estado, "application/json", cuerpo};
    }
    SocialSdk::LoginResult Login() {
        std::optional<SocialSdk::LoginResult> r;
        sdk->log_in_with_read_permissions({"public_profile", "email"}, [&](const SocialSdk::LoginResult& x) { r = x; });
        EXPECT_TRUE(Hasta([&] { return r.has_value(); }));
        return r.value_or(SocialSdk::LoginResult{"no answer", false, "", ""});
    }
    SocialSdk::GraphResult Graph(const std::string& q) {
        std::optional<SocialSdk::GraphResult> r;
        sdk->graph_request(q, SocialSdk::HttpMethod::Get, [&](const SocialSdk::GraphResult& x) { r = x; });
        EXPECT_TRUE(Hasta([&] { return r.has_value(); }));
        return r.value_or(SocialSdk::GraphResult{"no answer", false, {}});
    }
    // Seconds the saved session still has, or -1 if there is none that can be read.
    long long Caduca() {
        auto s = social_answers::read_session(tb.credentials.get("SOCIAL_SESSION").value_or(""));
        return s ? s->expires_at - std::time(nullptr) : -1;
    }

    // Declared ahead of `servidor`, whose handler uses the lock and the reply: members are
    // destroyed in reverse order, so both outlive the server.
    std::mutex m;
    ServidorFijo::Respuesta respuesta;
    ServidorFijo servidor{[this](const ServidorFijo::Peticion&) {
        std::lock_guard l(m);
        return respuesta;
    }};
    std::optional<DesktopSocialSdk> sdk;
};

TEST_F(RespuestasRedSocial, LaRespuestaDelTokenSeLeeConCadaTipoComprobado) {
    // A lifetime of null, `[1]` or `1e300` leaves the default hour, -60 becomes 0, and
    // 18446744073709551615 is cut to 10 * 365 * 24 * 3600 = 315360000 seconds. A numeric user id
    // becomes text, while an object or null leaves it empty. A token that is empty, not a string
    // or broken over lines is refused, and an error counts even beside a good token.
    struct Caso {
        std::string cuerpo;
        std::string error;  // empty: signed in
        std::string usuario = "";
        long long caduca = 3600;  // seconds ahead, give or take one
    } casos[] = {
        {R"({"access_token":"t1","user_id":"100001","expires_in":7200})", "", "100001", 7200},
        {R"({"access_token":"t1","expires_in":"3600"})", ""},
        {R"({"access_token":"t1","expires_in":null})", ""},
        {R"({"access_token":"t1","expires_in":[1]})", ""},
        {R"({"access_token":"t1","expires_in":1e300})", ""},
        {R"({"access_token":"t1","expires_in":-60})", "", "", 0},
        {R"({"access_token":"t1","expires_in":18446744073709551615})", "", "", 10LL * 365 * 24 * 3600},  // ten years at most
        {R"({"access_token":"t1","user_id":100001})", "", "100001"},
        {R"({"access_token":"t1","user_id":{"id":1}})", ""},
        {R"({"access_token":"t1","user_id":null})", ""},
        {R"({"access_token":5})", "the network's answer could not be read"},
        {R"({"access_token":""})", "the network's answer could not be read"},
        {R"({"access_token":"t1\r\nX-Otra: 1"})", "the network's answer could not be read"},
        {R"({"access_token":"t1","error":{"message":"code used"}})", "code used"},
        {R"({"error":{"message":7}})", "the network answered with an error"},
        {R"({"error":"invalid_grant"})", "invalid_grant"},
        {R"(["access_token"])", "the network's answer could not be read"},
        {R"({"access_token":"t1","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "the network's answer could not be read"},
    };
    for (const Caso& c : casos) {
        // Cut to 80 characters because one body holds 200,000 brackets.
        SCOPED_TRACE(c.cuerpo.substr(0, 80));
        // Clears the session of the case before, so a refused answer can be seen to save nothing.
        sdk->log_out();
        Responder(c.cuerpo);
        SocialSdk::LoginResult r = Login();
        EXPECT_EQ(r.error, c.error);
        if (!c.error.empty()) {
            EXPECT_FALSE(tb.credentials.get("SOCIAL_SESSION"));
            continue;
        }
        EXPECT_EQ(r.token, "t1");
        EXPECT_EQ(r.user_id, c.usuario);
        EXPECT_NEAR(double(Caduca()), double(c.caduca), 1.0);
        EXPECT_EQ(sdk->logged_in(), c.caduca > 0);
    }
}

TEST_F(RespuestasRedSocial, UnaRespuestaDeGraphAnidadaOErroneaEsUnError) {
    // The Graph calls are made with a session, so a good token answer comes first and is then
    // replaced case by case.
    Responder(R"({"access_token":"t1"})");
    ASSERT_EQ(Login().error, "");
    // 31 arrays inside the object make 32 levels and pass; 32 make 33 and are refused. An `error`
    // member counts even when it is null, and a list at the top is refused though it is valid
    // JSON.
    struct Caso {
        std::string cuerpo;
        std::string error;  // empty: the answer is passed on
    } casos[] = {
        {R"({"first_name":"Ana","x":[[1]]})", ""},
        {Anidado(31), ""},
        {Anidado(32), "the network's answer could not be read"},
        // 200 KB of nesting: a copy of it would recurse once per level.
        {Anidado(100000), "the network's answer could not be read"},
        {R"({"error":{"message":"token expired"}})", "token expired"},
        {R"({"error":null,"first_name":"Ana"})", "the network answered with an error"},
        {R"([{"first_name":"Ana"}])", "the network's answer could not be read"},
        {"no es json", "the network's answer could not be read"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuerpo.substr(0, 80));
        Responder(c.cuerpo);
        SocialSdk::GraphResult r = Graph("me?fields=first_name");
        EXPECT_EQ(r.error, c.error);
        if (c.error.empty())
            EXPECT_EQ(r.answer, Json::parse(c.cuerpo));
        else
            EXPECT_TRUE(r.answer.empty());
    }
}

TEST_F(RespuestasRedSocial, UnaSesionGuardadaDeOtraFormaNoEsUnaSesion) {
    // 9999999999 seconds falls in the year 2286, so those sessions have not expired. The same
    // number as text is accepted, `pronto` is not. A user id of the wrong type does not spoil a
    // session, but a token of the wrong type does.
    struct Caso {
        const char* guardada;
        bool sesion;
    } casos[] = {
        {R"({"token":"t1","user_id":"1","expires_at":9999999999})", true},
        {R"({"token":"t1","user_id":5,"expires_at":9999999999})", true},
        {R"({"token":"t1","expires_at":"9999999999"})", true},
        {R"({"token":"t1","expires_at":"pronto"})", false},
        {R"({"token":"t1","expires_at":null})", false},
        {R"({"token":["t1"],"expires_at":9999999999})", false},
        {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])", false},
        {"", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.guardada);
        // Written straight to the store, and init then has to read it. Its callback must come for
        // a bad session too, and a session from an earlier case must not survive.
        tb.credentials.set("SOCIAL_SESSION", c.guardada);
        bool listo = false;
        sdk->init([&] { listo = true; }, nullptr);
        ASSERT_TRUE(Hasta([&] { return listo; }));
        EXPECT_EQ(sdk->logged_in(), c.sesion);
    }
}

}  // namespace
