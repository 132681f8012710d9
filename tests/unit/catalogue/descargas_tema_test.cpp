// The space a theme's audio takes and freeing it: exactly the theme's own
// files go (finished, part and validator), and the theme offers its
// download again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "catalogue/cache_audio.h"
#include "catalogue/carpeta_datos.h"
#include "catalogue/tema_meditacion.h"
#include "platform/testing/test_backend.h"
#include "state/datos_juego.h"

namespace {

namespace fs = std::filesystem;

class DescargasTema : public ::testing::Test {
protected:
    void SetUp() override { DatosJuego::ReiniciarCache(); }
    void TearDown() override { DatosJuego::ReiniciarCache(); }

    void Escribir(const std::string& nombre, std::size_t bytes) {
        std::ofstream(carpeta.datos / nombre, std::ios::binary) << std::string(bytes, 'a');
    }
    static TemaMeditacion& Tema(int i) { return DatosJuego::ObtenerTemas().at(std::size_t(i)); }

    platform::testing::TestBackend tb;
    CarpetaDatos carpeta;
};

TEST_F(DescargasTema, TheSizeCountsTheThemesFilesAndWhatItsDownloadsHaveReceived) {
    TemaMeditacion& t = Tema(0);
    ASSERT_GE(t.meditaciones.size(), 3u);
    EXPECT_EQ(t.TamanoDescargado(), 0);
    Escribir(t.meditaciones[0].nombreAudioFile(), 1000);
    Escribir(t.meditaciones[1].nombreAudioFile(), 2500);
    // A download under way: its part and the validator to go on from it.
    Escribir(t.meditaciones[2].nombreAudioFile() + ".part", 700);
    Escribir(t.meditaciones[2].nombreAudioFile() + ".part.resume", 40);
    // Another theme's file and a folder under a cache name count for nothing.
    Escribir(Tema(1).meditaciones[0].nombreAudioFile(), 9000);
    fs::create_directory(carpeta.datos / (t.meditaciones[3].nombreAudioFile()));
    EXPECT_EQ(t.TamanoDescargado(), 1000 + 2500 + 700 + 40);
    EXPECT_EQ(Tema(1).TamanoDescargado(), 9000);
}

TEST_F(DescargasTema, DeletingFreesExactlyTheThemesFilesAndOffersTheDownloadAgain) {
    TemaMeditacion& t = Tema(0);
    std::set<std::string> otros = {"preferences.db", "preferences.db-wal", "notas.txt"};
    for (const Meditacion& m : Tema(1).meditaciones) otros.insert(m.nombreAudioFile());
    // Names that merely look like the theme's.
    otros.insert(t.meditaciones[0].nombreAudioFile() + ".bak");
    otros.insert("x" + t.meditaciones[0].nombreAudioFile());
    for (const std::string& n : otros) Escribir(n, 10);
    std::int64_t esperado = 0;
    for (Meditacion& m : t.meditaciones) {
        Escribir(m.nombreAudioFile(), 100);
        m.setUrlAudioAnterior(m.urlAudio);
        esperado += 100;
    }
    Escribir(t.meditaciones[1].nombreAudioFile() + ".part", 30);
    Escribir(t.meditaciones[1].nombreAudioFile() + ".part.resume", 5);
    esperado += 35;
    tb.preferences.set_int("VLM_Tema_Descargado" + t.id, 1);
    ASSERT_FALSE(t.NecesitaActualizar());

    EXPECT_EQ(t.BorrarDescarga(), esperado);
    EXPECT_EQ(CarpetaDatos::Nombres(carpeta.datos), otros);
    EXPECT_EQ(t.TamanoDescargado(), 0);
    EXPECT_EQ(Tema(1).TamanoDescargado(), 10 * std::int64_t(Tema(1).meditaciones.size()));
    EXPECT_TRUE(t.NecesitaActualizar());
    EXPECT_EQ(tb.preferences.get_int("VLM_Tema_Descargado" + t.id, -1), 0);
    for (const Meditacion& m : t.meditaciones) EXPECT_TRUE(m.NecesitaActualizar()) << m.id;
}

}  // namespace
