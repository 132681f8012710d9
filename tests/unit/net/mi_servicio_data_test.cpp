/*
 * Sends MiServicioData requests over real loopback HTTP and checks what the callbacks receive,
 * what lands on disk and what is logged. A test starts a request, then steps frames through Hasta
 * until its callback has filled a local or the runner has no routines left; answers come in while
 * those frames run. The project's server gives the ordinary answers and ServidorFijo the scripted
 * ones, while a hand-driven client stands in where the timing must be exact. The callbacks capture
 * locals by reference, so a test has to wait for them before it returns. The captured log,
 * services().http and tiempoLimiteTextoMs are shared between tests and have to be reset or put
 * back.
 */
#include "net/mi_servicio_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "catalogue/carpeta_datos.h"
#include "net/base64.h"
#include "net/entorno_red.h"
#include "net/servidor_fijo.h"
#include "net/servidor_local.h"
#include "platform/engine/engine.h"

using nlohmann::json;
using Diccionario = MiServicioData::Diccionario;

namespace {

// Byte i of the server's /test/big.
std::uint8_t ByteGrande(std::uint64_t i) { return std::uint8_t((i * 131 + i / 4096) & 0xff); }

// Binary mode keeps every byte as stored, so two files can be compared whole. A file that cannot
// be opened reads as "".
std::string LeerArchivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds the project's server and a data folder to the frame loop, plus helpers that turn a callback
// request into a plain return value.
class ServicioData : public EntornoRed {
protected:
    // The base class goes first: it clears the log, installs the client and runs a frame. The
    // fatal assertion keeps the test body from running when there is no server, and api_host must
    // be set before any address function is called.
    void SetUp() override {
        EntornoRed::SetUp();
        base = ServidorLocal::Base();
        ASSERT_FALSE(base.empty());
        platform::services().settings.api_host = base;
    }

    // Counts all routines of the runner, downloads included, not just the latest request.
    bool Terminado() { return MiServicioData::contexto().running_count() == 0; }

    // A text request with a callback; the answer, or nothing once every
    // routine has ended without one.
    std::optional<std::string> Texto(const std::function<void(MiServicioData::AlCompletarTexto)>& pedir) {
        // Optional, so that an empty answer ("") stays distinct from a callback that never ran.
        std::optional<std::string> r;
        pedir([&r, hilo = std::this_thread::get_id()](std::string t) {
            // Callbacks must run on the thread that made the request, which is also the one
            // stepping frames. That is why the tests can write to their locals without locks.
            EXPECT_EQ(std::this_thread::get_id(), hilo);
            r = std::move(t);
        });
        // A failed request never sets `r`, so the idle runner is the second way out; without it
        // each expected failure would wait out Hasta's ten seconds and fail here.
        EXPECT_TRUE(Hasta([&] { return r || Terminado(); }));
        return r;
    }
    // For endpoints that answer in JSON. No answer gives nullopt, while a body that is not JSON
    // makes parse throw and fails the test.
    std::optional<json> Eco(const std::function<void(MiServicioData::AlCompletarTexto)>& pedir) {
        auto t = Texto(pedir);
        if (!t) return std::nullopt;
        return json::parse(*t);
    }

    std::string base;
    CarpetaDatos carpeta;
};

// ---- addresses ---------------------------------------------------------------

TEST(DireccionGET, SeConstruyeSinEscapar) {
    // No dictionary and an empty one differ: the first leaves the address alone, the second still
    // adds "?". Pairs keep the order given, so b before a yields "b=2&a=1". Values go in raw, so
    // "1&y=2" under x reads as two parameters.
    struct Caso {
        std::optional<Diccionario> args;
        std::string esperada;
    } casos[] = {
        {std::nullopt, "http://h/x"},
        {Diccionario{}, "http://h/x?"},
        {Diccionario{{"a", "1"}, {"b", "2"}}, "http://h/x?a=1&b=2"},
        {Diccionario{{"b", "2"}, {"a", "1"}}, "http://h/x?b=2&a=1"},
        {Diccionario{{"q", "dos palabras"}, {"x", "1&y=2"}}, "http://h/x?q=dos palabras&x=1&y=2"},
    };
    for (const auto& c : casos) EXPECT_EQ(MiServicioData::DireccionGET("http://h/x", c.args), c.esperada);
}

// Without a client a request fails at once, as without a network; a
// download already over when its progress routine first steps reports 1
// once, with no log line.
TEST(ServicioDataSinCliente, FallaComoSinRed) {
    // A backend of its own instead of the fixture, whose SetUp would install a client.
    platform::testing::TestBackend tb;
    tb.step();
    std::vector<float> progreso;
    std::optional<std::string> error;
    std::optional<platform::Sprite> foto;
    bool texto = false;
    MiServicioData::GET_AUDIO(
        "http://127.0.0.1:1/a.mp3", "/nowhere/a.mp3", [&](std::string e) { error = std::move(e); },
        [&](float p) { progreso.push_back(p); });
    MiServicioData::GET_IMAGEN("http://127.0.0.1:1/a.png", [&](platform::Sprite s) { foto = s; });
    MiServicioData::GET("http://127.0.0.1:1/", std::nullopt, [&](std::string) { texto = true; });
    // The single 1 is reported inside the GET_AUDIO call, before the next frame; the error arrives
    // only with the step below. Code using both callbacks must therefore not take progress 1 for
    // success.
    EXPECT_EQ(progreso, std::vector<float>{1.0f});
    EXPECT_FALSE(error);
    tb.step();
    // One frame later each kind of request shows its own way of failing: GET_AUDIO passes a
    // reason, GET_IMAGEN passes an empty sprite, and the text GET does not call back at all.
    ASSERT_TRUE(error && foto);
    EXPECT_EQ(*error, "no HTTP client");
    EXPECT_TRUE(foto->empty());
    EXPECT_FALSE(texto);
    EXPECT_EQ(MiServicioData::contexto().running_count(), 0u);
}

// The addresses follow settings.api_host, which SetUp points at the local server.
TEST_F(ServicioData, LosPuntosDeLaApiCuelganDeLaRaiz) {
    EXPECT_EQ(MiServicioData::ROOT(), base + "/api");
    EXPECT_EQ(MiServicioData::REGISTRAR_FACEBOOK(), base + "/api/user/loginfacebook");
    EXPECT_EQ(MiServicioData::LOGOUT_FACEBOOK(), base + "/api/user/logout");
    EXPECT_EQ(MiServicioData::OBTENER_AMIGOS(), base + "/api/user/friends");
    // These three are also requested, to show that the server knows them and answers with a list
    // under "data".
    for (const std::string& url :
         {MiServicioData::OBTENER_TEMAS(), MiServicioData::OBTENER_NIVELES(), MiServicioData::OBTENER_MENSAJES()}) {
        auto r = Eco([&](auto cb) { MiServicioData::GET(url, std::nullopt, cb); });
        ASSERT_TRUE(r) << url;
        EXPECT_TRUE((*r)["data"].is_array()) << url;
    }
}

// Checks from the server's side, through its echo, what was really sent.
TEST_F(ServicioData, GetEnviaLaConsultaTalCualYLasCabeceras) {
    auto r = Eco([&](auto cb) {
        MiServicioData::GET(base + "/test/echo", {{"Authorization", "Bearer abc"}, {"X-Prueba", "uno"}},
                            Diccionario{{"q", "dos palabras"}, {"x", "1&y=2"}}, cb);
    });
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["method"], "GET");
    // "&" went as it is and split the value; the space reached the server.
    EXPECT_EQ((*r)["query"], json({{"q", "dos palabras"}, {"x", "1"}, {"y", "2"}}));
    EXPECT_EQ((*r)["headers"]["Authorization"], "Bearer abc");
    EXPECT_EQ((*r)["headers"]["X-Prueba"], "uno");
    // A GET carries no body, so it must not announce a type for one.
    EXPECT_FALSE((*r)["headers"].contains("Content-Type"));

    auto vacio = Eco([&](auto cb) { MiServicioData::GET(base + "/test/echo", Diccionario{}, cb); });
    ASSERT_TRUE(vacio);
    // Compares the raw target, since a parsed query would look the same with or without the bare
    // "?".
    EXPECT_EQ((*vacio)["target"], "/test/echo?");
}

// ---- bodies --------------------------------------------------------------------

TEST_F(ServicioData, LosCuerposLleganComoSeEnvian) {
    // Holds "&", "=", quotes and accented letters, so a form-encoded body and a raw one cannot
    // come out alike.
    const std::string jsonTexto = R"({"nombre":"Ángel","ciudad":"Málaga","nota":"a&b=c"})";
    // Each case pairs a way of posting with the exact body and type the server must see.
    struct Caso {
        const char* nombre;
        std::function<void(const std::string& url, MiServicioData::AlCompletarTexto)> pedir;
        std::string cuerpo;
        std::string tipo;
    } casos[] = {
        {"POST",
         [](auto& url, auto cb) {
             // Form encoding, unlike the GET query, escapes its values: "1&2=3" becomes
             // "1%262%3D3" and stays one field. A space turns into "+", "é" into its two UTF-8
             // bytes "%C3%A9", and an empty value keeps its "=". Fields go out in the order given.
             MiServicioData::POST(url, {{"zeta", "José Ñ"}, {"a", "1&2=3"}, {"vacío", ""}}, cb);
         },
         "zeta=Jos%C3%A9+%C3%91&a=1%262%3D3&vac%C3%ADo=", "application/x-www-form-urlencoded"},
        {"POST sin campos", [](auto& url, auto cb) { MiServicioData::POST(url, {}, cb); }, "",
         "application/x-www-form-urlencoded"},
        {"POST_JSON", [&](auto& url, auto cb) { MiServicioData::POST_JSON(url, jsonTexto, cb, false); },
         "json=%7B%22nombre%22%3A%22%C3%81ngel%22%2C%22ciudad%22%3A%22M%C3%A1laga%22%2C%22nota%22%3A%22a%26b%3Dc%22%7D",
         "application/x-www-form-urlencoded"},
        // Byte for byte: each accented letter is two bytes of UTF-8.
        {"POST_RAW_JSON", [&](auto& url, auto cb) { MiServicioData::POST_RAW_JSON(url, jsonTexto, cb); }, jsonTexto,
         "application/json"},
    };
    for (const auto& c : casos) {
        auto r = Eco([&](auto cb) { c.pedir(base + "/test/echo", cb); });
        ASSERT_TRUE(r) << c.nombre;
        EXPECT_EQ((*r)["method"], "POST") << c.nombre;
        // The echo returns the body in Base64, so the comparison covers the exact bytes and no
        // JSON escaping gets in between.
        EXPECT_EQ((*r)["body_base64"], base64::Codificar(c.cuerpo)) << c.nombre;
        EXPECT_EQ((*r)["body_length"], c.cuerpo.size()) << c.nombre;
        EXPECT_EQ((*r)["headers"]["Content-Type"], c.tipo) << c.nombre;
    }
}

// The last argument of POST_JSON decides whether the answer is decoded from Base64 before the
// callback sees it.
TEST_F(ServicioData, PostJsonDecodificaLaRespuestaEnBase64) {
    // Answers the Base64 of the posted "json" field, as a server that wraps
    // its answers would.
    ServidorFijo fijo([](const ServidorFijo::Peticion& p) {
        // Undoes the form encoding by hand: "%C3" becomes the single byte 0xC3 and "+" a space.
        // Characters are taken one at a time, so an escaped "%2B" is not mistaken for a space.
        const std::string prefijo = "json=";
        std::string campo = p.cuerpo.substr(prefijo.size());
        std::string valor;
        for (std::size_t i = 0; i < campo.size(); ++i) {
            if (campo[i] == '%') {
                valor += char(std::stoi(campo.substr(i + 1, 2), nullptr, 16));
                // Skips the two hex digits; the loop's own increment passes the "%".
                i += 2;
            } else {
                valor += campo[i] == '+' ? ' ' : campo[i];
            }
        }
        // The line break after the Base64 must not upset the decoding, and must come through
        // untouched when decoding is off.
        return ServidorFijo::Respuesta{200, "text/plain", base64::Codificar(valor) + "\r\n"};
    });
    const std::string texto = R"({"saludo":"¡Hola, ángel!"})";
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::POST_JSON(fijo.Base() + "/b64", texto, cb, true); }), texto);
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::POST_JSON(fijo.Base() + "/b64", texto, cb, false); }),
              base64::Codificar(texto) + "\r\n");

    // A JSON answer is no Base64: no callback, and the log says why.
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::POST_JSON(base + "/test/echo", texto, cb, true); }), std::nullopt);
    // One line, where a failed HTTP request leaves two: the transfer itself succeeded, so there is
    // only the decoding to report.
    EXPECT_EQ(Lineas().size(), 1u);
}

// ---- success and failure -----------------------------------------------------

TEST_F(ServicioData, UnDoscientosVacioDaElTextoVacio) {
    // A default Respuesta is a 200 with an empty body. The callback must still run, with "",
    // because callers take its absence for a failure.
    ServidorFijo fijo([](const ServidorFijo::Peticion&) { return ServidorFijo::Respuesta{}; });
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::GET(fijo.Base() + "/vacio", std::nullopt, cb); }), "");
    // Below 400 every status is a success.
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::GET(base + "/test/status/204", std::nullopt, cb); }), "");
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::GET(base + "/test/status/299", std::nullopt, cb); }), "estado 299");
    EXPECT_TRUE(Lineas().empty());
}

// A failed text request with a callback logs exactly two lines, the body and then the error, and
// never calls back. With no connection there is no body, yet its line is still logged, empty, so
// the error stays second.
TEST_F(ServicioData, UnFalloNoLlamaYDejaElCuerpoYElError) {
    struct Caso {
        std::string url;
        std::string cuerpo;
        std::string error;  // start of the error line
    } casos[] = {
        {base + "/test/status/404", "estado 404", "HTTP/1.1 404"},
        {base + "/test/status/500", "estado 500", "HTTP/1.1 500"},
        {"http://127.0.0.1:" + std::to_string(PuertoCerrado()) + "/api/theme", "", "Failed to connect"},
    };
    for (const auto& c : casos) {
        Lineas().clear();
        EXPECT_EQ(Texto([&](auto cb) { MiServicioData::GET(c.url, std::nullopt, cb); }), std::nullopt) << c.url;
        ASSERT_EQ(Lineas().size(), 2u) << c.url;
        EXPECT_EQ(Lineas()[0], c.cuerpo);
        // rfind from position 0 matches only at the start; the rest of the message may vary.
        EXPECT_EQ(Lineas()[1].rfind(c.error, 0), 0u) << Lineas()[1];
    }
}

// Without a callback a failure stays silent, whether it comes from a status, a refused connection
// or a picture request.
TEST_F(ServicioData, SinLlamadaUnFalloNoDejaNada) {
    MiServicioData::GET(base + "/test/status/404", {{"Authorization", "Bearer abc"}}, std::nullopt);
    MiServicioData::POST_RAW_JSON("http://127.0.0.1:" + std::to_string(PuertoCerrado()) + "/", "{}");
    MiServicioData::GET_IMAGEN(base + "/test/status/404", nullptr);
    // There is no callback to wait for, so the runner's count is the only sign that all three are
    // over.
    ASSERT_TRUE(Hasta([&] { return Terminado(); }));
    EXPECT_TRUE(Lineas().empty());
}

// The client's one-second limit for slow transfers, set in Opciones, must end both requests.
TEST_F(ServicioData, UnServidorParadoTerminaEnFallo) {
    // One takes the connection and never answers; the other sends its
    // headers and then nothing.
    ServidorFijo mudo;
    std::optional<std::string> error;
    MiServicioData::GET_AUDIO(
        base + "/test/big?mb=1&stall=60", (carpeta.datos / "a.mp3").string(),
        [&](std::string e) { error = std::move(e); }, nullptr);
    // Both requests are in flight together. As the text one gets no answer, Texto returns only
    // once the runner is idle, which takes in the download too.
    auto texto = Texto([&](auto cb) { MiServicioData::GET(mudo.Base() + "/api/theme", std::nullopt, cb); });
    EXPECT_EQ(texto, std::nullopt);
    ASSERT_TRUE(Hasta([&] { return error.has_value(); }));
    EXPECT_NE(error->find("too slow"), std::string::npos) << *error;
    // Part of the file may have arrived before the stall; none of it may stay under the final
    // name.
    EXPECT_FALSE(std::filesystem::exists(carpeta.datos / "a.mp3"));
    // Both lines come from the text request: the download has no progress callback and hands its
    // reason to its own callback instead of the log.
    ASSERT_EQ(Lineas().size(), 2u);
    EXPECT_NE(Lineas()[1].find("too slow"), std::string::npos) << Lineas()[1];
}

// A text request has a short deadline of its own, whatever the client's
// floor for slow transfers: a stalled server must not keep a screen veiled.
TEST_F(ServicioData, UnaPeticionDeTextoTienePlazo) {
    // Built with default options, so the fixture's one-second limit cannot be what ends the
    // request.
    platform::CurlHttpClient propio{tb.engine};  // the app's own floor for slow transfers
    platform::services().http = &propio;
    // The limit is static and would carry over to later tests. It is put back right after the
    // wait, ahead of the assertions that may leave the test early.
    const long antes = MiServicioData::tiempoLimiteTextoMs;
    MiServicioData::tiempoLimiteTextoMs = 500;
    ServidorFijo mudo;
    auto texto = Texto([&](auto cb) { MiServicioData::GET(mudo.Base() + "/api/theme", std::nullopt, cb); });
    MiServicioData::tiempoLimiteTextoMs = antes;
    EXPECT_EQ(texto, std::nullopt);
    ASSERT_EQ(Lineas().size(), 2u);
    // Leaves out the first letter, so both "Timed out" and "timed out" match.
    EXPECT_NE(Lineas()[1].find("imed out"), std::string::npos) << Lineas()[1];
    platform::services().http = &http;
}

// A failed answer's body reaches the log only in part.
TEST_F(ServicioData, UnCuerpoFallidoNoVaEnteroAlLog) {
    ServidorFijo fijo([](const ServidorFijo::Peticion&) {
        return ServidorFijo::Respuesta{500, "text/plain", std::string(100000, 'x') + "\n\x1b[2J"};
    });
    EXPECT_EQ(Texto([&](auto cb) { MiServicioData::GET(fijo.Base() + "/", std::nullopt, cb); }), std::nullopt);
    ASSERT_EQ(Lineas().size(), 2u);
    // The log keeps 200 characters, then an ellipsis and an opening parenthesis. That makes 205
    // bytes, as "…" takes three in UTF-8, which leaves at most 24 for the rest under the bound
    // below.
    EXPECT_EQ(Lineas()[0].rfind(std::string(200, 'x') + "… (", 0), 0u) << Lineas()[0];
    EXPECT_LT(Lineas()[0].size(), 230u);
}

// ---- downloads -------------------------------------------------------------------

TEST_F(ServicioData, LaDescargaInformaDelProgresoYTerminaEnUno) {
    // 3 MiB at 6 MiB/s: about half a second, many frames.
    constexpr std::size_t kTamano = 3 << 20;
    // Filled by the progress callback, one entry per report, and checked as a sequence at the end.
    std::vector<float> progreso;
    std::optional<std::string> error;
    const auto archivo = carpeta.datos / "grande.mp3";
    MiServicioData::GET_AUDIO(
        base + "/test/big?mb=3&rate=6144", archivo.string(), [&](std::string e) { error = std::move(e); },
        [&](float p) { progreso.push_back(p); });
    ASSERT_TRUE(Hasta([&] { return error.has_value(); }));
    EXPECT_EQ(*error, "");
    const std::vector<std::uint8_t> bytes = CarpetaDatos::Leer(archivo);
    ASSERT_EQ(bytes.size(), kTamano);
    bool iguales = true;
    // Stops at the first difference, so a broken download gives one failure and not millions.
    for (std::size_t i = 0; i < kTamano && iguales; ++i) iguales = bytes[i] == ByteGrande(i);
    EXPECT_TRUE(iguales);
    // The finished file must be alone in the folder, with no partial file left beside it.
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), std::set<std::string>{"grande.mp3"});

    // Several reports that never go back, end in 1 and are still below it half-way through the
    // list: together they rule out a bar that jumps straight to the end.
    ASSERT_GE(progreso.size(), 5u);
    EXPECT_EQ(progreso.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progreso.begin(), progreso.end()));
    EXPECT_LT(progreso[progreso.size() / 2], 1.0f);
}

// A transfer whose progress the test sets, frame by frame.
class ClienteAMano : public platform::HttpClient {
public:
    // Ignores the request and hands out a transfer that it also keeps, so the test can report
    // progress on the very object the service is watching. A second start replaces the one kept.
    std::shared_ptr<platform::HttpTransfer> start(platform::HttpRequest) override {
        return transfer = std::make_shared<platform::HttpTransfer>();
    }
    std::shared_ptr<platform::HttpTransfer> transfer;
};

// The bar hears of every frame; the log only of each tenth and, while the
// download crawls, once a second: an hour's download is no 200,000 lines.
TEST_F(ServicioData, ElProgresoVaAlLogPorDecimasYComoMuchoUnaVezPorSegundo) {
    ClienteAMano mano;
    platform::services().http = &mano;
    int avisos = 0;
    MiServicioData::GET_AUDIO("http://127.0.0.1:9/a.mp3", (carpeta.datos / "a.mp3").string(), nullptr,
                              [&avisos](float) { ++avisos; });
    ASSERT_TRUE(mano.transfer);
    // Moves the received count evenly from `desde` to `hasta` out of 1000, with one frame per
    // report. For marcos(30, 0, 500) the first report is 500 * 1 / 30 = 16 and the last exactly
    // 500.
    auto marcos = [&](int n, std::uint64_t desde, std::uint64_t hasta) {
        for (int i = 1; i <= n; ++i) {
            mano.transfer->report_progress(desde + (hasta - desde) * std::uint64_t(i) / std::uint64_t(n), 1000);
            tb.step();
        }
    };
    marcos(30, 0, 500);  // half of it in half a second
    const std::size_t rapido = Lineas().size();
    // 600 frames of 1/60 s make ten seconds of the backend's time, however fast the test really
    // runs. Going from 50% to 51% reaches no new tenth, so these lines can come only from the
    // once-a-second rule.
    marcos(600, 500, 510);  // then ten seconds that hardly move
    const std::size_t lento = Lineas().size() - rapido;
    platform::HttpResult fin;
    mano.transfer->finish(std::move(fin));
    // Gives the service frames in which to notice the end and send the last report.
    tb.step(2);
    platform::services().http = &http;

    // One report at the start, one for each of the 630 frames and one at the end.
    EXPECT_EQ(avisos, 1 + 30 + 600 + 1);
    EXPECT_EQ(Lineas().front(), "Downloaded 0.0%");
    // One line for each tenth reached: 0 to 5, a few frames apart.
    EXPECT_EQ(rapido, 6u);
    EXPECT_EQ(Lineas()[rapido - 1], "Downloaded 50.0%");
    // Ten seconds between two tenths: about one a second.
    EXPECT_GE(lento, 9u);
    EXPECT_LE(lento, 10u);
    // The end of the download adds no line of its own.
    EXPECT_EQ(Lineas().size(), rapido + lento);
}

// A download cut short or reset must give a reason, still bring the bar to 1 and leave no file.
// The last case repeats the cut without a progress callback.
TEST_F(ServicioData, UnaDescargaFallidaDiceElMotivoYTerminaEnUno) {
    struct Caso {
        const char* consulta;
        bool progreso;
    } casos[] = {{"truncate=100000", true}, {"reset=1", true}, {"truncate=100000", false}};
    for (const auto& c : casos) {
        Lineas().clear();
        std::vector<float> progreso;
        std::optional<std::string> error;
        MiServicioData::AlProgresar alProgresar;
        if (c.progreso) alProgresar = [&](float p) { progreso.push_back(p); };
        MiServicioData::GET_AUDIO(
            base + "/test/big?mb=2&" + c.consulta, (carpeta.datos / "a.mp3").string(),
            [&](std::string e) { error = std::move(e); }, alProgresar);
        // The error alone is not enough to go on: the last progress report is checked below, so
        // every routine must have ended.
        ASSERT_TRUE(Hasta([&] { return error && Terminado(); })) << c.consulta;
        EXPECT_NE(*error, "") << c.consulta;
        // Without a validator from the server nothing can go on later.
        EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty()) << c.consulta;
        if (c.progreso) {
            ASSERT_FALSE(progreso.empty());
            EXPECT_EQ(progreso.back(), 1.0f);
        } else {
            // Progress lines are written only when somebody listens to the progress; the error
            // goes to its callback and not to the log.
            EXPECT_TRUE(Lineas().empty());
        }
    }
}

// This form of GET_AUDIO chooses the file itself: the clip names it relative to the data folder.
TEST_F(ServicioData, ElClipQuedaEnLaCarpetaDeDatos) {
    const std::filesystem::path& datos = carpeta.datos;

    std::optional<ClipAudio> clip;
    MiServicioData::GET_AUDIO(base + "/media/test_corta_1.mp3", [&](ClipAudio c) { clip = std::move(c); });
    ASSERT_TRUE(Hasta([&] { return clip.has_value(); }));
    ASSERT_FALSE(clip->vacio());
    EXPECT_EQ(LeerArchivo(datos / clip->archivo),
              LeerArchivo(std::filesystem::path(VELUNORA_MEDIA_DIR) / "test_corta_1.mp3"));

    // A failed download gives nothing and leaves nothing behind.
    clip.reset();
    MiServicioData::GET_AUDIO(base + "/media/no_existe.mp3", [&](ClipAudio c) { clip = std::move(c); });
    ASSERT_TRUE(Hasta([&] { return clip.has_value(); }));
    // A failure still calls back, with an empty clip, so a caller waiting for it is not left
    // hanging.
    EXPECT_TRUE(clip->vacio());
    // The one entry is the first clip's file, so the failed download left no partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(datos), {}), 1);
}

TEST_F(ServicioData, LaImagenLlegaDecodificadaOVacia) {
    // A 2 x 2 BMP, 24 bits, rows bottom to top, each padded to 8 bytes:
    // red, green over blue, white.
    std::string bmp = {'B', 'M'};
    // BMP numbers are little-endian: u32(70) adds the bytes 70, 0, 0, 0.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) { bmp += char(v & 0xff), bmp += char(v >> 8); };
    // The file header: total size, a reserved zero and where the pixels start. The two headers
    // take 14 + 40 = 54 bytes, and two rows of 8 make the other 16.
    u32(54 + 16), u32(0), u32(54);
    u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
    // The length is given because the row holds zero bytes, at which a plain literal would end:
    // two pixels of three bytes and two of padding.
    bmp += std::string("\xff\x00\x00" "\xff\xff\xff" "\x00\x00", 8);  // bottom row: blue, white (BGR)
    bmp += std::string("\x00\x00\xff" "\x00\xff\x00" "\x00\x00", 8);  // top row: red, green
    ServidorFijo fijo([&](const ServidorFijo::Peticion&) { return ServidorFijo::Respuesta{200, "image/bmp", bmp}; });

    // Besides the good picture, one case fails by status and the other succeeds with bytes that
    // are no picture. Both must call back with an empty sprite.
    struct Caso {
        std::string url;
        bool imagen;
    } casos[] = {{fijo.Base() + "/foto.bmp", true},
                 {base + "/test/status/404", false},
                 {base + "/media/test_corta_1.mp3", false}};
    for (const auto& c : casos) {
        std::optional<platform::Sprite> foto;
        MiServicioData::GET_IMAGEN(c.url, [&](platform::Sprite s) { foto = std::move(s); });
        ASSERT_TRUE(Hasta([&] { return foto.has_value(); })) << c.url;
        EXPECT_EQ(!foto->empty(), c.imagen) << c.url;
        if (!c.imagen) continue;
        const platform::PixelImage& px = *foto->pixels;
        ASSERT_EQ(px.width, 2);
        ASSERT_EQ(px.height, 2);
        // Pixels come out as RGBA from the top row down: red, green, blue, white, all opaque. The
        // decoder has thus turned the rows over and swapped BGR to RGB.
        const std::vector<std::uint8_t> esperado = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        EXPECT_EQ(px.rgba, esperado);
    }
    EXPECT_TRUE(Lineas().empty());
}

// ---- the runner and late answers ---------------------------------------------

TEST_F(ServicioData, ElEjecutorSobreviveALasPantallasYSeRehace) {
    // Two empty screens, there only so that one can replace the other.
    tb.engine.register_screen("A", [](platform::Node&) {});
    tb.engine.register_screen("B", [](platform::Node&) {});
    tb.engine.load_screen("A");
    tb.step();

    // The runner is found in the engine under its own name, and loading another screen must not
    // replace it.
    MiServicioData& primero = MiServicioData::contexto();
    EXPECT_EQ(primero.node().name(), "MyDatabaseServices");
    EXPECT_EQ(tb.engine.find("MyDatabaseServices"), &primero.node());

    // A request started on one screen answers on the next one.
    std::optional<std::string> r;
    MiServicioData::GET(MiServicioData::OBTENER_TEMAS(), std::nullopt, [&](std::string t) { r = std::move(t); });
    tb.engine.load_screen("B");
    ASSERT_TRUE(Hasta([&] { return r.has_value(); }));
    EXPECT_EQ(&MiServicioData::contexto(), &primero);

    // Destroyed with a request in flight: that callback is lost, and the next
    // request makes a new runner.
    bool perdido = false;
    MiServicioData::GET(MiServicioData::OBTENER_TEMAS(), std::nullopt, [&](std::string) { perdido = true; });
    // `primero` must not be used after this; the checks below ask contexto() again.
    primero.node().destroy();
    tb.step();
    r.reset();
    MiServicioData::GET(MiServicioData::OBTENER_NIVELES(), std::nullopt, [&](std::string t) { r = std::move(t); });
    ASSERT_TRUE(Hasta([&] { return r.has_value(); }));
    // By now a later request has been answered in full, so the lost callback had frames enough to
    // show up if it were still alive.
    EXPECT_FALSE(perdido);
    EXPECT_EQ(MiServicioData::contexto().node().name(), "MyDatabaseServices");
    // A single kept node: the new runner took the old one's place and was not added beside it.
    EXPECT_EQ(tb.engine.kept_root().children().size(), 1u);
}

// Stands for a screen's own component, whose life ends with its screen.
class Pantalla : public platform::Component {
public:
    int respuestas = 0;
};

TEST_F(ServicioData, UnaRespuestaTardiaNoAlcanzaUnaPantallaQueYaNoEsta) {
    Pantalla* pantalla = nullptr;
    // Remembers the component that the engine builds with the screen. The pointer is good only
    // while "A" is loaded.
    tb.engine.register_screen("A", [&](platform::Node& raiz) { pantalla = &raiz.add<Pantalla>(); });
    tb.engine.register_screen("B", [](platform::Node&) {});
    tb.engine.load_screen("A");
    tb.step();
    ASSERT_NE(pantalla, nullptr);

    // A quarter of a second, so the answer comes well after the change of screen.
    const std::string url = base + "/test/big?mb=1&rate=4096";
    int alcanzadas = 0;
    bool sinGuarda = false;
    // The lambda holds a raw pointer to the component; the guard made from watch() is what keeps
    // it from running once that component is gone.
    MiServicioData::GET(url, std::nullopt, platform::guarded(pantalla->watch(), [pantalla, &alcanzadas](std::string) {
                            ++pantalla->respuestas;
                            // Counted in a local as well, since `pantalla` can no longer be read
                            // after the change of screen.
                            ++alcanzadas;
                        }));
    // The control: the same address without a guard. Its answer shows that such requests do finish
    // after "B" loads, so a count of zero is the guard's doing.
    MiServicioData::GET(url, std::nullopt, [&](std::string) { sinGuarda = true; });
    tb.engine.load_screen("B");
    // Waits for the runner to be idle too, since the guarded request may end after the other one.
    ASSERT_TRUE(Hasta([&] { return sinGuarda && Terminado(); }));
    EXPECT_EQ(alcanzadas, 0);
}

// Twelve requests start with no frame between them. Each answer must carry the number of its own
// request, in whatever order they arrive.
TEST_F(ServicioData, MuchasPeticionesALaVez) {
    constexpr int kPeticiones = 12;
    int respuestas = 0;
    for (int i = 0; i < kPeticiones; ++i)
        MiServicioData::GET(base + "/test/echo", Diccionario{{"i", std::to_string(i)}}, [&, i](std::string t) {
            // `i` is captured by value; by the time an answer comes the loop is long over.
            EXPECT_EQ(json::parse(t)["query"]["i"], std::to_string(i));
            ++respuestas;
        });
    ASSERT_TRUE(Hasta([&] { return respuestas == kPeticiones; }));
}

}  // namespace
