/*
 * Checks the curl HTTP client through real transfers, against a shared test server or, where the
 * exact answer matters, one whose replies are written in the test. A body goes to memory or to a
 * file; a file is written as ".part" next to its destination and takes the name only once it is
 * complete and accepted. When resuming is asked for, a ".part.resume" note with the address and
 * validator lets a later request go on from the part. Tests start a transfer, wait for done() and
 * then compare bytes, status and error. Many also count what is left in the test's folder, where a
 * stray part would show.
 */
#include "platform/desktop/late/net/curl_http_client.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "net/entorno_red.h"
#include "net/servidor_fijo.h"
#include "net/servidor_local.h"
#include "support/disco_pequeno.h"

using platform::HttpRequest;
using platform::HttpTransfer;

namespace {

class ClienteCurl : public EntornoRed {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the folder is removed while the
        // base's environment still stands.
        EntornoRed::SetUp();
        base = ServidorLocal::Base();
        ASSERT_FALSE(base.empty());
        // The process id keeps test processes running at the same time out of each other's folder.
        carpeta = std::filesystem::temp_directory_path() / ("velunora-http-" + std::to_string(getpid()));
        std::filesystem::create_directories(carpeta);
    }
    void TearDown() override {
        std::filesystem::remove_all(carpeta);
        EntornoRed::TearDown();
    }

    std::shared_ptr<HttpTransfer> Pedir(HttpRequest r) {
        auto t = http.start(std::move(r));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a wait that ran out, the caller still gets the unfinished
        // transfer.
        EXPECT_TRUE(Hasta([&] { return t->done(); })) << "no end";
        return t;
    }
    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    // Reads in binary for comparing byte for byte. A file that does not exist reads as an empty
    // string, with no error.
    static std::string Leer(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string base;
    std::filesystem::path carpeta;
};

TEST_F(ClienteCurl, ElProgresoSeLeeYElFinLlegaAlHiloPrincipal) {
    // 2 << 20 is 2097152 bytes, the size of the body asked for with mb=2.
    constexpr std::int64_t kTamano = 2 << 20;
    auto t = http.start(Get(base + "/test/big?mb=2&rate=8192"));
    const auto hilo = std::this_thread::get_id();
    int finales = 0;
    // The callback is set after the transfer has started, and must run on the thread that started
    // it.
    t->on_complete([&](HttpTransfer& fin) {
        EXPECT_EQ(std::this_thread::get_id(), hilo);
        EXPECT_EQ(fin.status(), 200);
        ++finales;
    });
    std::vector<std::uint64_t> recibidos;
    ASSERT_TRUE(Hasta([&] {
        // total() is negative until the size is known; from then on it has to be the full size,
        // not what has arrived so far.
        if (t->total() >= 0) {
            EXPECT_EQ(t->total(), kTamano);
        }
        recibidos.push_back(t->received());
        return t->done();
    }));
    // A few more steps after done() give the callback its turn, and would also bring out a second
    // call.
    tb.step(3);
    EXPECT_EQ(finales, 1);
    EXPECT_TRUE(std::is_sorted(recibidos.begin(), recibidos.end()));
    // More than three samples strictly between zero and the full size show that progress can be
    // read on the way. A client that reported everything at the end would give none.
    EXPECT_GT(std::count_if(recibidos.begin(), recibidos.end(), [](std::uint64_t r) { return r > 0 && r < std::uint64_t(kTamano); }), 3);
    EXPECT_EQ(t->body().size(), std::size_t(kTamano));
    EXPECT_EQ(t->progress(), 1.0f);
}

TEST_F(ClienteCurl, AUnArchivoSoloLlegaUnaRespuestaCompleta) {
    const auto destino = carpeta / "audio.mp3";
    std::ofstream(destino) << "anterior";
    struct Caso {
        std::string url;
        bool reemplaza;
    } casos[] = {{base + "/test/status/404", false},
                 {base + "/test/big?mb=1&truncate=5000", false},
                 {base + "/media/test_corta_2.mp3", true}};
    // The three cases share one destination, and the one that replaces it comes last, so both
    // failures are checked against a file that still says "anterior".
    for (const auto& c : casos) {
        HttpRequest r = Get(c.url);
        r.sink = HttpRequest::Sink::File;
        r.file = destino.string();
        auto t = Pedir(std::move(r));
        EXPECT_EQ(t->succeeded(), c.reemplaza) << c.url;
        EXPECT_TRUE(t->body().empty());
        EXPECT_EQ(Leer(destino) == "anterior", !c.reemplaza) << c.url;
        // The destination must be the only entry left, so a failed transfer without resume has
        // removed its part.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta), {}), 1) << c.url;
    }
    EXPECT_EQ(Leer(destino), Leer(std::filesystem::path(VELUNORA_MEDIA_DIR) / "test_corta_2.mp3"));
}

// A full disk is told apart from the network's failures: room, not another
// try, is what helps. Nothing of the part stays to fill the disk further.
TEST_F(ClienteCurl, UnDiscoLlenoSeDistingueDeUnFalloDeRed) {
    DiscoPequeno disco;
    if (!disco.listo()) GTEST_SKIP() << disco.motivo();
    struct Caso {
        const char* nombre;
        std::filesystem::path carpeta;
        std::string url;
        bool sinEspacio;
    } casos[] = {{"full disk", disco.carpeta, base + "/test/big?mb=1", true},
                 {"cut short", carpeta, base + "/test/big?mb=1&truncate=5000", false},
                 {"not found", carpeta, base + "/test/status/404", false},
                 {"room enough", disco.carpeta, base + "/media/test_corta_2.mp3", false}};
    // The last case writes to the same small disk as the first, so it counts on the full one
    // having left nothing behind.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto destino = c.carpeta / "audio.mp3";
        std::error_code ec;
        std::filesystem::remove(destino, ec);
        HttpRequest r = Get(c.url);
        r.sink = HttpRequest::Sink::File;
        r.file = destino.string();
        // With resume on, a failed transfer may keep its part for later. A full disk is the
        // exception: the folder has to end up empty.
        r.resume = true;
        auto t = Pedir(std::move(r));
        EXPECT_EQ(t->no_space(), c.sinEspacio) << t->error();
        if (c.sinEspacio) {
            EXPECT_FALSE(t->succeeded());
            // The error names the part, since that is the file being written when the room runs
            // out, and not the destination.
            EXPECT_NE(t->error().find(destino.string() + ".part"), std::string::npos) << t->error();
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.carpeta), {}), 0);
        }
    }
}

TEST_F(ClienteCurl, LoQueNoEsHttpNoSePide) {
    const std::string secreto = (carpeta / "secreto.txt").string();
    // The file exists and can be read, so an empty body means that the scheme was refused and not
    // that there was nothing to find.
    std::ofstream(secreto) << "privado";
    HttpRequest inyectada = Get(base + "/test/echo");
    // Sent as it is, the line break would end this header and add a second one, X-B. The method
    // below would likewise write a request line of its own.
    inyectada.headers = {{"X-A", "1\r\nX-B: 2"}};
    HttpRequest metodo = Get(base + "/test/echo");
    metodo.method = "GET /x HTTP/1.1\r\n";
    for (HttpRequest r : {Get("file://" + secreto), Get("ftp://127.0.0.1/x"), Get("gopher://127.0.0.1/"),
                          std::move(inyectada), std::move(metodo)}) {
        auto t = Pedir(r);
        EXPECT_FALSE(t->succeeded()) << r.url;
        EXPECT_FALSE(t->error().empty());
        EXPECT_TRUE(t->body().empty()) << r.url;
    }
}

TEST_F(ClienteCurl, CerrarConTransferenciasEnCursoNoEspera) {
    auto inicio = std::chrono::steady_clock::now();
    std::shared_ptr<HttpTransfer> t;
    {
        // The client lives only in this scope, so the closing brace destroys it with the transfer
        // under way while `t` lives on. The short sleep gives the transfer time to begin.
        platform::CurlHttpClient otro(tb.engine);
        t = otro.start(Get(base + "/test/big?mb=1&stall=60"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    tb.step(2);
    // Closing the client does not finish its transfers: the handle stays valid but done() remains
    // false, so nobody should wait on it afterwards.
    EXPECT_FALSE(t->done());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

}  // namespace

namespace {

// ---- resuming a file ---------------------------------------------------------------

class ReanudarArchivo : public ClienteCurl {
protected:
    HttpRequest Archivo(const std::string& consulta) {
        // The query is part of the address, and a part is only continued for the address it was
        // noted with. A test that means to resume must therefore repeat the same query.
        HttpRequest r = Get(base + "/test/media/test_corta_3.mp3?" + consulta);
        r.sink = HttpRequest::Sink::File;
        r.file = destino.string();
        r.resume = true;
        return r;
    }
    // A part as an interrupted transfer of `url` left it.
    void Parte(const std::string& url, const std::string& bytes, const std::string& validador) {
        // An interrupted transfer leaves two files: the bytes, and a note with the address on the
        // first line and the validator on the second.
        std::ofstream(destino.string() + ".part", std::ios::binary) << bytes;
        std::ofstream(destino.string() + ".part.resume") << url << '\n' << validador << '\n';
    }
    std::string Original() { return Leer(std::filesystem::path(VELUNORA_MEDIA_DIR) / "test_corta_3.mp3"); }
    std::vector<std::string> Nombres() {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(carpeta)) n.push_back(e.path().filename().string());
        // Directory iteration has no set order, so the names are sorted before they are compared.
        std::sort(n.begin(), n.end());
        return n;
    }

    void SetUp() override {
        ClienteCurl::SetUp();
        destino = carpeta / "audio.mp3";
    }

    std::filesystem::path destino;
};

// The server cuts every answer that is not a Range: only a client that goes
// on from its part ever gets the whole file.
TEST_F(ReanudarArchivo, UnaDescargaCortadaSigueDondeQuedo) {
    const HttpRequest r = Archivo("etag=1&cut=10000");
    auto primera = Pedir(r);
    EXPECT_FALSE(primera->succeeded());
    EXPECT_FALSE(std::filesystem::exists(destino));
    // The part holds exactly the 10000 bytes sent before the cut, under its own name, while the
    // destination does not exist yet.
    EXPECT_EQ(Leer(destino.string() + ".part"), Original().substr(0, 10000));

    auto segunda = Pedir(r);
    EXPECT_TRUE(segunda->succeeded()) << segunda->error();
    // 206 shows that the second request went on from the part. Success then clears away both the
    // part and its note.
    EXPECT_EQ(segunda->status(), 206);
    EXPECT_EQ(Leer(destino), Original());
    EXPECT_EQ(Nombres(), std::vector<std::string>{"audio.mp3"});
}

// Whatever the server does with the Range, the file that takes the name is
// the server's whole body.
TEST_F(ReanudarArchivo, SinPoderSeguirSeDescargaEntera) {
    struct Caso {
        const char* nombre;
        const char* consulta;
        std::string parte;
        // Null marks the case whose part was noted for another address.
        const char* validador;
    } casos[] = {
        {"server without ranges", "etag=1&norange=1", std::string(5000, 'x'), "\"v-33029\""},
        {"validator changed", "etag=1", std::string(5000, 'x'), "\"v-viejo\""},
        {"part longer than the file", "etag=1", std::string(40000, 'x'), "\"v-33029\""},
        {"part of another address", "etag=1", std::string(5000, 'x'), nullptr},
    };
    // The third case relies on this size: its part of 40000 bytes is longer than the file only
    // while the file has 33029.
    ASSERT_EQ(Original().size(), 33029u);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const HttpRequest r = Archivo(c.consulta);
        // For another address the note gets "&otra=1" added and keeps a validator that the other
        // cases use, so only the address can be what rules the part out. The parts are all 'x', so
        // bytes kept from one would show in the comparison with the original.
        Parte(c.validador ? r.url : r.url + "&otra=1", c.parte, c.validador ? c.validador : "\"v-33029\"");
        auto t = Pedir(r);
        EXPECT_TRUE(t->succeeded()) << t->error();
        // 200 and not 206: the body came whole, from the first byte.
        EXPECT_EQ(t->status(), 200);
        EXPECT_EQ(Leer(destino), Original());
        EXPECT_EQ(Nombres(), std::vector<std::string>{"audio.mp3"});
        std::filesystem::remove(destino);
    }
}

TEST_F(ReanudarArchivo, SinValidadorOSinPedirloNadaQuedaParaDespues) {
    for (const char* consulta : {"cut=10000", "etag=1&cut=10000"}) {
        SCOPED_TRACE(consulta);
        HttpRequest r = Archivo(consulta);
        // Each round lacks one of the two things needed to keep a part. The first asks to resume
        // but gets no validator; the second gets a validator but does not ask.
        r.resume = std::string(consulta).find("etag") == std::string::npos;
        auto t = Pedir(r);
        EXPECT_FALSE(t->succeeded());
        EXPECT_TRUE(Nombres().empty());
    }
}

TEST_F(ReanudarArchivo, UnaCancelacionDejaLaParteParaSeguir) {
    auto t = http.start(Archivo("etag=1&rate=8"));
    // Waits for more than 2000 bytes so that the cancellation finds something worth keeping; the
    // size of the part is checked against the same figure.
    ASSERT_TRUE(Hasta([&] { return t->received() > 2000; }));
    t->cancel();
    // cancel() only asks: the transfer ends later, so the part is looked at once done() is true.
    ASSERT_TRUE(Hasta([&] { return t->done(); }));
    EXPECT_EQ(t->error(), "cancelled");
    EXPECT_FALSE(std::filesystem::exists(destino));
    EXPECT_GT(std::filesystem::file_size(destino.string() + ".part"), 2000u);

    auto otra = Pedir(Archivo("etag=1&rate=8"));
    EXPECT_TRUE(otra->succeeded()) << otra->error();
    EXPECT_EQ(otra->status(), 206);
    EXPECT_EQ(Leer(destino), Original());
}

// Two transfers into one file would write one part between them.
TEST_F(ReanudarArchivo, DosTransferenciasAlMismoArchivoVanUnaTrasOtra) {
    HttpRequest r = Archivo("rate=64");
    auto una = http.start(r);
    auto otra = http.start(r);
    // Both are started before either is waited for, and each has to succeed by itself; the second
    // is not refused because the first holds the file.
    ASSERT_TRUE(Hasta([&] { return una->done() && otra->done(); }));
    EXPECT_TRUE(una->succeeded()) << una->error();
    EXPECT_TRUE(otra->succeeded()) << otra->error();
    EXPECT_EQ(Leer(destino), Original());
}

TEST_F(ReanudarArchivo, LaComprobacionRechazaAntesDelNombre) {
    std::ofstream(destino) << "anterior";
    HttpRequest r = Archivo("etag=1");
    std::string visto;
    // The check gets the path of the part and the content type before the file takes its name. The
    // text it returns becomes the transfer's error, so the "no me gusta" expected below also
    // proves that the path was the part's.
    r.check = [&visto](const std::string& parte, const std::string& tipo) {
        visto = tipo;
        return parte.ends_with(".part") ? std::string("no me gusta") : std::string("sin parte");
    };
    auto t = Pedir(r);
    EXPECT_EQ(t->error(), "no me gusta");
    EXPECT_EQ(visto, "audio/mpeg");
    EXPECT_EQ(Leer(destino), "anterior");
    // Only the old file is left. A rejected body is not kept for resuming, although the request
    // asked for it and the server gave a validator.
    EXPECT_EQ(Nombres(), std::vector<std::string>{"audio.mp3"});
}

// A 206 goes on from the part only when it starts where the part ends;
// any other start would splice two places of the file together.
TEST_F(ClienteCurl, UnaParteQueNoSigueDondeQuedoSeDescargaEntera) {
    std::string original(20000, '\0');
    // The letters step by 7 and shift once more every 251 bytes, so a splice at the wrong place
    // shows. Byte 8000 is 'b', while the wrong starts 0, 4000 and 12000 hold 'a', 'n' and 'p'.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = char('a' + (i * 7 + i / 251) % 26);
    constexpr std::size_t kParte = 8000;
    struct Caso {
        const char* nombre;
        std::size_t desde;  // of the 206's body
        bool con_rango;     // whether it says so in Content-Range
    } casos[] = {
        {"starts before the part's end", 4000, true},
        {"starts past the part's end", 12000, true},
        {"the whole body as a 206", 0, true},
        {"no Content-Range", kParte, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::mutex mutex;
        std::vector<std::string> rangos;
        ServidorFijo fijo([&](const ServidorFijo::Peticion& p) {
            const auto rango = p.cabeceras.find("Range: bytes=");
            {
                // The server's handler and the test both use `rangos`, so each takes the lock.
                std::lock_guard lock(mutex);
                rangos.push_back(rango == std::string::npos ? "" : p.cabeceras.substr(rango, p.cabeceras.find('\r', rango) - rango));
            }
            ServidorFijo::Respuesta r{200, "audio/mpeg", original, "ETag: \"v1\"\r\n"};
            // Without a Range the server gives the whole body as a 200, which is what the client's
            // second try receives.
            if (rango == std::string::npos) return r;
            r.estado = 206;
            r.cuerpo = original.substr(c.desde);
            // For the first case this adds "bytes 4000-19999/20000". The last case does start at
            // 8000, where the part ends, but does not say so, and that is not enough to go on
            // from.
            if (c.con_rango)
                r.cabeceras += "Content-Range: bytes " + std::to_string(c.desde) + "-" +
                               std::to_string(original.size() - 1) + "/" + std::to_string(original.size()) + "\r\n";
            return r;
        });
        const auto destino = carpeta / "audio.mp3";
        HttpRequest r = Get(fijo.Base() + "/audio.mp3");
        r.sink = HttpRequest::Sink::File;
        r.file = destino.string();
        r.resume = true;
        std::ofstream(destino.string() + ".part", std::ios::binary) << original.substr(0, kParte);
        // The noted validator is the ETag the server sends, so the part looks good and the client
        // does ask for a Range.
        std::ofstream(destino.string() + ".part.resume") << r.url << '\n' << "\"v1\"" << '\n';

        auto t = Pedir(r);
        EXPECT_TRUE(t->succeeded()) << t->error();
        EXPECT_TRUE(Leer(destino) == original) << "the file is not the server's";
        std::lock_guard lock(mutex);
        // Two requests within one transfer: the first asks from byte 8000, the second, after the
        // answer was turned down, for everything. The caller sees only the success.
        EXPECT_EQ(rangos, (std::vector<std::string>{"Range: bytes=8000-", ""}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta), {}), 1);
        std::filesystem::remove(destino);
    }
}

// ---- what counts as a success, and limits ------------------------------------------

TEST_F(ClienteCurl, CuatrocientosYMasEsFallo) {
    // The line lies between 399 and 400. A failure still reports the server's status, and the
    // error text is empty exactly when the transfer succeeded.
    for (int estado : {200, 299, 399, 400, 404, 499, 500, 599}) {
        auto t = Pedir(Get(base + "/test/status/" + std::to_string(estado)));
        EXPECT_EQ(t->status(), estado);
        EXPECT_EQ(t->succeeded(), estado < 400) << estado;
        EXPECT_EQ(t->error().empty(), estado < 400) << estado;
    }
}

// A server that is not there is told apart from one that answers badly:
// starting it, not trying the same address again, is what helps.
TEST_F(ClienteCurl, SinServidorSeDistingueDeUnaMalaRespuesta) {
    const std::string cerrado = "http://127.0.0.1:" + std::to_string(PuertoCerrado());
    struct Caso {
        std::string url;
        bool aArchivo;
        bool sinServidor;
    } casos[] = {{cerrado + "/api/theme", false, true},
                 {cerrado + "/media/1.mp3", true, true},
                 {base + "/test/status/404", false, false},
                 {base + "/test/status/503", true, false},
                 {base + "/test/big?mb=1&truncate=5000", true, false}};
    // Both kinds of sink are tried against the closed port. A truncated body is a failure too, but
    // the server was there, so it does not count as unreachable.
    for (const Caso& c : casos) {
        HttpRequest r = Get(c.url);
        if (c.aArchivo) {
            r.sink = HttpRequest::Sink::File;
            r.file = (carpeta / "audio.mp3").string();
        }
        auto t = Pedir(std::move(r));
        EXPECT_FALSE(t->succeeded()) << c.url;
        EXPECT_EQ(t->unreachable(), c.sinServidor) << c.url << ": " << t->error();
        EXPECT_FALSE(t->no_space()) << c.url;
    }
}

// "Name:" alone would tell curl to drop the header.
TEST_F(ClienteCurl, UnaCabeceraVaciaSeEnviaVacia) {
    std::string cabeceras;
    ServidorFijo fijo([&cabeceras](const ServidorFijo::Peticion& p) {
        cabeceras = p.cabeceras;
        return ServidorFijo::Respuesta{};
    });
    HttpRequest r = Get(fijo.Base() + "/");
    r.headers = {{"X-Vacia", ""}, {"X-Llena", "1"}};
    auto t = Pedir(r);
    ASSERT_TRUE(t->succeeded()) << t->error();
    // The line breaks on both sides show that the header was sent with nothing after the colon.
    EXPECT_NE(cabeceras.find("\r\nX-Vacia:\r\n"), std::string::npos) << cabeceras;
    EXPECT_NE(cabeceras.find("\r\nX-Llena: 1\r\n"), std::string::npos) << cabeceras;
}

TEST_F(ClienteCurl, UnCuerpoMayorQueElLimiteFalla) {
    struct Caso {
        const char* consulta;  // declared up front, or only found while it arrives
        std::uint64_t limite;
        // The limit itself is allowed: a body of 2097152 bytes passes with that limit and fails
        // with one byte less. The third case is cut at 2500000 bytes, already past its limit.
        bool ok;
    } casos[] = {{"mb=2", 2u << 20, true}, {"mb=2", (2u << 20) - 1, false}, {"mb=3&truncate=2500000", 2u << 20, false}};
    for (const Caso& c : casos) {
        HttpRequest r = Get(base + "/test/big?" + c.consulta);
        r.max_body = c.limite;
        auto t = Pedir(r);
        EXPECT_EQ(t->succeeded(), c.ok) << c.consulta << " " << t->error();
        // Holds for the failures as well: the body kept in memory does not grow past the limit
        // before the transfer is stopped.
        EXPECT_LE(t->body().size(), c.limite);
    }
}

TEST_F(ClienteCurl, UnaPeticionConPlazoNoEsperaMas) {
    HttpRequest r = Get(base + "/test/big?mb=1&stall=60");
    r.timeout_ms = 300;
    auto t = Pedir(r);
    EXPECT_FALSE(t->succeeded());
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_NE(t->error().find("imed out"), std::string::npos) << t->error();
}

// A download that crawls, well above curl's own floor of one byte a second,
// is stalled for a person.
TEST(ClienteCurlSuelo, UnaDescargaQueSeArrastraSeCorta) {
    // Builds a backend and a client of its own, since the options are given when the client is
    // constructed. Only the time is shortened; the speed that counts as too slow stays at its
    // default.
    platform::testing::TestBackend tb{1.0f / 60};
    platform::CurlHttpOptions o;
    o.low_speed_time_s = 1;  // the default floor, sooner
    platform::CurlHttpClient http{tb.engine, o};
    const std::string base = ServidorLocal::Base();
    ASSERT_FALSE(base.empty());
    HttpRequest r;
    r.url = base + "/test/big?mb=1&trickle=10";
    auto t = http.start(r);
    // Eight seconds is a way out for a client that does not cut the transfer: the loop ends and
    // the assertion below fails, instead of the test hanging.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!t->done() && std::chrono::steady_clock::now() < limite) {
        tb.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(t->done());
    // The text tells this cut apart from other failures that would also set done().
    EXPECT_NE(t->error().find("too slow"), std::string::npos) << t->error();
}

}  // namespace
