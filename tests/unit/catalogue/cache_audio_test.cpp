/*
 * Checks how CacheAudio names, saves, finds and sweeps its files. The name tests need no folder.
 * The others run on a fixture that gives each test an empty data folder, so comparing the whole
 * listing also reveals files that should not be there.
 */
#include "catalogue/cache_audio.h"

#include <gtest/gtest.h>

#include <chrono>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalogue/carpeta_datos.h"
#include "platform/testing/test_backend.h"

namespace {

namespace fs = std::filesystem;

// regex_match has to cover the whole name, so a slash or a line break anywhere in it fails the
// test.
const std::regex kNombreMapeado("m\\+[0-9a-f]{32}\\.mp3");

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CacheAudioNombre, LosIdentificadoresSimplesDanTemaGuionBajoId) {
    EXPECT_EQ(CacheAudio::NombreArchivo("3", "12"), "3_12.mp3");
    EXPECT_EQ(CacheAudio::NombreArchivo("Tema-B_2", "x_9-z"), "Tema-B_2_x_9-z.mp3");
}

TEST(CacheAudioNombre, CualquierOtroIdentificadorDaUnNombreFijoDentroDeLaCarpeta) {
    // Some pairs differ only in where they are split: "a" with "/b" and "a/" with "b" join to the
    // same text, yet need different names. The string with a zero byte is built with its length,
    // or it would end at "a".
    const std::pair<std::string, std::string> hostiles[] = {
        {"..", "x"},      {"../x", "1"},  {"1", "../../etc/passwd"}, {"/abs", "1"},      {"a/b", "c"},
        {"a", "/b"},      {"a/", "b"},    {"", ""},                  {"", "1"},          {"1", ""},
        {".", "mp3"},     {"t\n", "1"},   {std::string("a\0b", 3), "1"},                 {"3", "..\\x"},
        {"ñ", "1"},       {"a b", "1"},   {std::string(300, 'a'), "1"},                  {"1", std::string(5000, '/')},
    };
    std::set<std::string> vistos;
    for (const auto& [tema, id] : hostiles) {
        SCOPED_TRACE(testing::Message() << '"' << tema.substr(0, 20) << "\" / \"" << id.substr(0, 20) << '"');
        const std::string nombre = CacheAudio::NombreArchivo(tema, id);
        EXPECT_TRUE(std::regex_match(nombre, kNombreMapeado)) << nombre;
        // The same pair must give the same name again, or a saved file could not be found later.
        EXPECT_EQ(CacheAudio::NombreArchivo(tema, id), nombre);
        EXPECT_TRUE(vistos.insert(nombre).second) << "repeated: " << nombre;
    }
}

class CacheAudioArchivo : public ::testing::Test {
protected:
    // Declared before carpeta, so the backend is there while CarpetaDatos changes the data_dir
    // setting and until it has put it back.
    platform::testing::TestBackend tb;
    CarpetaDatos carpeta;
};

TEST_F(CacheAudioArchivo, GuardarReemplazaElArchivoSinDejarTemporales) {
    EXPECT_FALSE(CacheAudio::Existe("3_12.mp3"));
    // The first content is the longer one, so bytes left over from it would show up after the
    // second save.
    ASSERT_TRUE(CacheAudio::Guardar("3_12.mp3", Bytes("primero, más largo")));
    ASSERT_TRUE(CacheAudio::Guardar("3_12.mp3", Bytes("segundo")));
    EXPECT_TRUE(CacheAudio::Existe("3_12.mp3"));
    EXPECT_EQ(CarpetaDatos::Leer(carpeta.datos / "3_12.mp3"), Bytes("segundo"));
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), std::set<std::string>{"3_12.mp3"});
}

TEST_F(CacheAudioArchivo, UnaEscrituraFallidaDejaElArchivoAnterior) {
    ASSERT_TRUE(CacheAudio::Guardar("3_12.mp3", Bytes("anterior")));
    {
        // Both cases are tried: replacing a file and creating one. The folder stays at 0555 after
        // this scope, which still allows the reading below.
        SoloLectura soloLectura(carpeta.datos);
        EXPECT_FALSE(CacheAudio::Guardar("3_12.mp3", Bytes("nuevo")));
        EXPECT_FALSE(CacheAudio::Guardar("3_13.mp3", Bytes("nuevo")));
    }
    EXPECT_EQ(CarpetaDatos::Leer(carpeta.datos / "3_12.mp3"), Bytes("anterior"));
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), std::set<std::string>{"3_12.mp3"});
}

TEST_F(CacheAudioArchivo, SoloUnArchivoNormalCuentaComoGuardado) {
    // A folder with a valid cache name must not pass for a saved file.
    fs::create_directory(carpeta.datos / "3_12.mp3");
    EXPECT_FALSE(CacheAudio::Existe("3_12.mp3"));
    // Left behind by a write that was cut short.
    std::ofstream(carpeta.datos / "3_13.mp3.tmp") << "a medias";
    EXPECT_FALSE(CacheAudio::Existe("3_13.mp3"));
}

TEST_F(CacheAudioArchivo, SinCarpetaDeDatosNadaSeGuardaNiExiste) {
    platform::services().settings.data_dir = "";
    EXPECT_FALSE(CacheAudio::Guardar("3_12.mp3", Bytes("x")));
    EXPECT_FALSE(CacheAudio::Existe("3_12.mp3"));
}

TEST_F(CacheAudioArchivo, NombresQueNoSonDeLaCacheSeRechazan) {
    for (const char* nombre : {"", ".", "..", "../fuera.mp3", "a/b.mp3", "/abs.mp3", ".oculto.mp3"}) {
        SCOPED_TRACE(nombre);
        EXPECT_FALSE(CacheAudio::Guardar(nombre, Bytes("x")));
    }
    // Lists the parent folder, where "../fuera.mp3" would have landed.
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.caja), std::set<std::string>{"datos"});
    EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty());
}

// What a killed run left: only what nothing can resume goes, and only
// under names the cache can have made.
TEST_F(CacheAudioArchivo, AlEmpezarSeBarrenLosTemporalesQueNadaPuedeSeguir) {
    // The stream is a temporary that closes within the statement, so the file is complete before
    // its date is changed below.
    auto escribir = [&](const std::string& n) { std::ofstream(carpeta.datos / n) << "x"; };
    for (const char* n : {"3_12.mp3", "3_12.mp3.tmp", "3_13.mp3.part", "3_14.mp3.part", "3_14.mp3.part.resume",
                          "3_15.mp3.part.resume", "3_16.mp3.part", "3_16.mp3.part.resume", "preferences.db",
                          "notas.tmp.txt", ".oculto.part"})
        escribir(n);
    // A week and a day old: its server has moved on.
    fs::last_write_time(carpeta.datos / "3_16.mp3.part", fs::file_time_type::clock::now() - std::chrono::hours(24 * 8));

    // The five are 3_12.mp3.tmp, the .part of 3_13 without its .resume, the .resume of 3_15
    // without its .part, and both files of 3_16, whose .part is too old. The 3_14 pair is complete
    // and recent, so it stays, as do the names that are not the cache's.
    EXPECT_EQ(CacheAudio::BarrerTemporales(), 5);
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos),
              (std::set<std::string>{"3_12.mp3", "3_14.mp3.part", "3_14.mp3.part.resume", "preferences.db",
                                     "notas.tmp.txt", ".oculto.part"}));
}

}  // namespace
