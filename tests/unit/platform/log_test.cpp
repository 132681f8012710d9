/*
 * Checks what the log writes and where. A table feeds raw texts to the line cleaner, a sink shows
 * that logged messages come out cleaned as well, and the last test fills a file in a temporary
 * folder until it rotates, then reads the numbered lines back from both files.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores.
struct Caso {
    const char* nombre;
    std::string entrada;
    std::string salida;
};
// googletest finds this by its parameter type; a failure then names the case instead of printing
// its 5000 characters.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class LineaDelLog : public ::testing::TestWithParam<Caso> {};

TEST_P(LineaDelLog, NiFalsificaLineasNiLasAlarga) {
    EXPECT_EQ(platform::printable_line(GetParam().entrada), GetParam().salida);
}

// Backslashes are doubled so that a typed \n differs from an escaped line break. In the last case
// the limit of 1000 bytes falls inside the two-byte ñ, so the cut moves back to 999 and both bytes
// count as dropped.
INSTANTIATE_TEST_SUITE_P(
    Casos, LineaDelLog,
    ::testing::Values(Caso{"plain", "Descargando 3/4", "Descargando 3/4"},
                      Caso{"accents", "Meditación ñandú", "Meditación ñandú"},
                      Caso{"forged_line", "ok\n2026-01-01 00:00:00.000 forged", "ok\\n2026-01-01 00:00:00.000 forged"},
                      Caso{"terminal_escape", "\x1b[2Jrojo\r\t", "\\x1b[2Jrojo\\r\\t"},
                      Caso{"backslash", "a\\nb", "a\\\\nb"},
                      Caso{"nul_and_del", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
                      Caso{"not_utf8", "\xff\xc3(", "\\xff\\xc3("},
                      Caso{"long", std::string(5000, 'a'), std::string(1000, 'a') + "… (+4000 bytes)"},
                      Caso{"cut_between_characters", std::string(999, 'a') + "ñ", std::string(999, 'a') + "… (+2 bytes)"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

TEST(Log, ElSumideroRecibeLaLineaSegura) {
    // Static because the sink's lambda captures nothing; cleared because a repeated run would find
    // the old lines.
    static std::vector<std::string> lineas;
    lineas.clear();
    platform::set_log_sink([](const std::string& l) { lineas.push_back(l); });
    platform::log("a\nb");
    platform::set_log_sink(nullptr);
    EXPECT_EQ(lineas, std::vector<std::string>{"a\\nb"});
}

// The numbers of the lines "linea N" in a log file, in order.
std::vector<int> Numeros(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<int> n;
    for (std::string l; std::getline(in, l);)
        if (auto at = l.find(" linea "); at != std::string::npos) n.push_back(std::stoi(l.substr(at + 7)));
    return n;
}

// A long run's log is moved aside once it passes its size, as the one a
// start finds too large is; only the older file before it goes.
TEST(Log, ElArchivoRotaPorTamanoMientrasSeEscribe) {
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's final name over the X's, in the string's own buffer.
    std::string plantilla = (fs::temp_directory_path() / "velunora-log-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(plantilla.data()));
    const fs::path carpeta = plantilla, archivo = carpeta / "velunora.log", viejo = carpeta / "velunora.log.1";
    constexpr std::uint64_t kTope = 2000;
    // 3001 bytes with the line break, already over the cap of 2000 when the log opens it.
    std::ofstream(archivo) << std::string(3000, 'x') << "\n";

    platform::set_log_file(archivo.string(), kTope);
    EXPECT_EQ(fs::file_size(viejo), 3001u);
    EXPECT_EQ(fs::file_size(archivo), 0u);
    constexpr int kLineas = 300;
    for (int i = 0; i < kLineas; ++i) platform::log("linea " + std::to_string(i));
    platform::set_log_file("");

    // Each file stays within its size and one line, and together they hold
    // the last lines, none missing, none twice.
    EXPECT_LE(fs::file_size(archivo), kTope + 64);
    EXPECT_LE(fs::file_size(viejo), kTope + 64);
    // The older file goes first, so that the joined numbers should rise.
    std::vector<int> n = Numeros(viejo), actuales = Numeros(archivo);
    // The file of x's has no numbered line, so finding some here proves a second rotation.
    ASSERT_FALSE(n.empty());
    ASSERT_FALSE(actuales.empty());
    n.insert(n.end(), actuales.begin(), actuales.end());
    // With 50 lines left, they must read 250 to 299; a gap or a repeat breaks the sequence.
    for (std::size_t i = 0; i < n.size(); ++i) EXPECT_EQ(n[i], kLineas - int(n.size()) + int(i));
    fs::remove_all(carpeta);
}

}  // namespace
