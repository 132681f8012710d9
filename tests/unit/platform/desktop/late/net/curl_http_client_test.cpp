#include "platform/desktop/late/net/curl_http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "net/entorno_red.h"
#include "net/servidor_local.h"

using platform::HttpRequest;
using platform::HttpTransfer;

namespace {

class ClienteCurl : public EntornoRed {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        base = ServidorLocal::Base();
        ASSERT_FALSE(base.empty());
        carpeta = std::filesystem::temp_directory_path() / ("velunora-http-" + std::to_string(getpid()));
        std::filesystem::create_directories(carpeta);
    }
    void TearDown() override {
        std::filesystem::remove_all(carpeta);
        EntornoRed::TearDown();
    }

    std::shared_ptr<HttpTransfer> Pedir(HttpRequest r) {
        auto t = http.start(std::move(r));
        EXPECT_TRUE(Hasta([&] { return t->done(); })) << "no end";
        return t;
    }
    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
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
    constexpr std::int64_t kTamano = 2 << 20;
    auto t = http.start(Get(base + "/test/big?mb=2&rate=8192"));
    const auto hilo = std::this_thread::get_id();
    int finales = 0;
    t->on_complete([&](HttpTransfer& fin) {
        EXPECT_EQ(std::this_thread::get_id(), hilo);
        EXPECT_EQ(fin.status(), 200);
        ++finales;
    });
    std::vector<std::uint64_t> recibidos;
    ASSERT_TRUE(Hasta([&] {
        if (t->total() >= 0) {
            EXPECT_EQ(t->total(), kTamano);
        }
        recibidos.push_back(t->received());
        return t->done();
    }));
    tb.step(3);
    EXPECT_EQ(finales, 1);
    EXPECT_TRUE(std::is_sorted(recibidos.begin(), recibidos.end()));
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
    for (const auto& c : casos) {
        HttpRequest r = Get(c.url);
        r.sink = HttpRequest::Sink::File;
        r.file = destino.string();
        auto t = Pedir(std::move(r));
        EXPECT_EQ(t->succeeded(), c.reemplaza) << c.url;
        EXPECT_TRUE(t->body().empty());
        EXPECT_EQ(Leer(destino) == "anterior", !c.reemplaza) << c.url;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta), {}), 1) << c.url;
    }
    EXPECT_EQ(Leer(destino), Leer(std::filesystem::path(VELUNORA_MEDIA_DIR) / "test_corta_2.mp3"));
}

TEST_F(ClienteCurl, LoQueNoEsHttpNoSePide) {
    const std::string secreto = (carpeta / "secreto.txt").string();
    std::ofstream(secreto) << "privado";
    HttpRequest inyectada = Get(base + "/test/echo");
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
        platform::CurlHttpClient otro(tb.engine);
        t = otro.start(Get(base + "/test/big?mb=1&stall=60"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    tb.step(2);
    EXPECT_FALSE(t->done());
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

}  // namespace
