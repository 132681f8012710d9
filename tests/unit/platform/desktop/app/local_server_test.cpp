// The bundled server that a run from the menu entry starts for itself.
#include "platform/desktop/app/local_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "net/servidor_fijo.h"
#include "platform/desktop/app/command_line.h"

using platform::CommandLine;
using platform::LocalServer;

namespace {

TEST(ServidorLocalPropio, OnlyTheBuildsAddressOnThisMachineWithNothingThereGetsOne) {
    ServidorFijo ocupado([](const ServidorFijo::Peticion&) { return ServidorFijo::Respuesta{}; });
    const std::string libre = "http://127.0.0.1:" + std::to_string(PuertoCerrado());
    const int puertoLibre = *LocalServer::loopback_port(libre);
    // Builds default options with one change applied, so each row differs from the accepted case
    // in a single respect.
    auto con = [](void (*f)(CommandLine&)) {
        CommandLine o;
        f(o);
        return o;
    };
    struct Caso {
        const char* nombre;
        CommandLine opciones;
        std::string porDefecto;
        std::optional<int> puerto;
    } casos[] = {
        {"menu entry, nothing there", {}, libre, puertoLibre},
        {"localhost", {}, "http://localhost:" + std::to_string(puertoLibre), puertoLibre},
        {"a server already answers", {}, ocupado.Base(), std::nullopt},
        {"--server given", con([](CommandLine& o) { o.server = "http://127.0.0.1:1"; }), libre, std::nullopt},
        {"--offline", con([](CommandLine& o) { o.offline = true; }), libre, std::nullopt},
        {"--headless", con([](CommandLine& o) { o.headless = true; }), libre, std::nullopt},
        {"another machine", {}, "https://api.velunora.example", std::nullopt},
        {"https on loopback", {}, "https://127.0.0.1:8443", std::nullopt},
        {"a look-alike host", {}, "http://127.0.0.1.example:80", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(LocalServer::port_to_serve(c.opciones, c.porDefecto), c.puerto) << c.nombre;
}

TEST(ServidorLocalPropio, AnswersWhileItLivesAndEndsWithIt) {
    const int puerto = PuertoCerrado();
    const auto registro = std::filesystem::temp_directory_path() / ("velunora-server-" + std::to_string(getpid()) + ".log");
    pid_t pid = -1;
    {
        LocalServer servidor(VELUNORA_SERVER_BINARY, puerto, registro.string());
        ASSERT_TRUE(servidor.started());
        // Copied out because the process must still be looked up after the inner scope has
        // destroyed servidor.
        pid = servidor.pid();
        httplib::Client cliente("127.0.0.1", puerto);
        // Sent once, without a retry: when started() is true the server must already be accepting
        // connections.
        auto r = cliente.Get("/api/theme");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    EXPECT_FALSE(LocalServer::answers(puerto));
    // Signal 0 delivers nothing and only tests whether the pid exists. An exited child that nobody
    // has waited for still counts as existing, so the destructor must both end the process and
    // reap it.
    EXPECT_NE(kill(pid, 0), 0) << "the server outlived the app";
    std::filesystem::remove(registro);
}

TEST(ServidorLocalPropio, AMissingBinaryStartsNothing) {
    LocalServer servidor("/nonexistent/velunora-server", PuertoCerrado(), "/dev/null");
    EXPECT_FALSE(servidor.started());
}

}  // namespace
