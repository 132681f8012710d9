// The options' downloads window and the journal's streak switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/pantallas.h"
#include "catalogue/carpeta_datos.h"
#include "catalogue/tema_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "screens/options/menu_descargas.h"
#include "state/datos_juego.h"
#include "state/diario_practica.h"
#include "ui/slider_opciones.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// Opens the options screen on a test backend, with a data folder that the tests fill with fake
// audio files.
class DescargasOpciones : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache is shared by the whole process, so it is reset before and after a test to keep
        // one test's themes out of the next. The screens must be registered before abrir can load
        // one by name.
        DatosJuego::ReiniciarCache();
        RegistrarPantallas(tb.engine);
    }
    void TearDown() override { DatosJuego::ReiniciarCache(); }
    void abrir() {
        tb.engine.load_screen("MenuOpciones");
        tb.step();
    }
    // ASSERT_TRUE returns from this helper alone; the calling test goes on after a tap that found
    // nothing.
    void tap(const std::string& ruta) { ASSERT_TRUE(tb.tap("MenuOpciones/" + ruta)) << ruta; }
    std::string ventana(const std::string& ruta) { return "VentanasInformativas/Ventanas/Descargas/" + ruta; }
    std::string texto(const std::string& ruta) { return tb.engine.find("MenuOpciones/" + ruta)->get<Text>()->content; }
    bool visible(const std::string& ruta) {
        Node* n = tb.engine.find("MenuOpciones/" + ruta);
        return n && n->active_in_hierarchy();
    }
    // Every file of a theme, `bytes` long.
    void Descargar(TemaMeditacion& t, std::size_t bytes) {
        for (Meditacion& m : t.meditaciones) {
            // The temporary stream closes at the end of this statement, so the file has its full
            // size before anything reads it.
            std::ofstream(carpeta.datos / m.nombreAudioFile(), std::ios::binary) << std::string(bytes, 'a');
            // Recording the present address as the previous one makes the download count as
            // current, so NecesitaActualizar is false for the theme until its files are deleted.
            m.setUrlAudioAnterior(m.urlAudio);
        }
    }
    static TemaMeditacion& Tema(int i) { return DatosJuego::ObtenerTemas().at(std::size_t(i)); }

    TestBackend tb{0.05f};
    CarpetaDatos carpeta;
};

TEST_F(DescargasOpciones, ListsTheDownloadedThemesWithTheirSizesAndFreesOneOnASecondTap) {
    // Themes 0 and 2 are filled and 1 is left out, which shows that rows are numbered by their
    // place among the downloaded themes: Fila1 holds theme 2.
    Descargar(Tema(0), 1024 * 1024);
    Descargar(Tema(2), 300 * 1024);
    const std::size_t n0 = Tema(0).meditaciones.size(), n2 = Tema(2).meditaciones.size();
    abrir();
    tap("Ajustes/Scroll/Lista/FilaDescargas");
    tb.step(6);
    EXPECT_EQ(texto("VentanasInformativas/Titulo"), "Descargas");
    EXPECT_EQ(texto(ventana("Total/Valor")),
              MenuDescargas::TextoTamano(std::int64_t(n0 * 1024 * 1024 + n2 * 300 * 1024)));
    EXPECT_EQ(texto(ventana("Fila0/Tema")), Tema(0).titulo);
    EXPECT_EQ(texto(ventana("Fila0/Tamano")), MenuDescargas::TextoTamano(std::int64_t(n0) * 1024 * 1024));
    EXPECT_EQ(texto(ventana("Fila1/Tema")), Tema(2).titulo);
    EXPECT_FALSE(visible(ventana("Fila2")));
    EXPECT_FALSE(visible(ventana("SinDescargas")));

    // The first tap asks; nothing is gone yet.
    tap(ventana("Fila0/BtnBorrar"));
    // The question takes the place of the size in the row, so the same label shows whether a
    // deletion is waiting for its second tap.
    EXPECT_EQ(texto(ventana("Fila0/Tamano")), "Toca otra vez para borrar");
    EXPECT_FALSE(Tema(0).NecesitaActualizar());
    tap(ventana("Fila0/BtnBorrar"));
    EXPECT_TRUE(Tema(0).NecesitaActualizar());
    EXPECT_FALSE(Tema(2).NecesitaActualizar());
    // The remaining theme moves up into the first row, which is why the next two taps on Fila0
    // delete theme 2.
    EXPECT_EQ(texto(ventana("Fila0/Tema")), Tema(2).titulo);
    EXPECT_FALSE(visible(ventana("Fila1")));
    EXPECT_EQ(texto(ventana("Total/Valor")), MenuDescargas::TextoTamano(std::int64_t(n2 * 300 * 1024)));

    tap(ventana("Fila0/BtnBorrar"));
    tap(ventana("Fila0/BtnBorrar"));
    EXPECT_TRUE(visible(ventana("SinDescargas")));
    EXPECT_EQ(texto(ventana("Total/Valor")), "0 KB");
    EXPECT_TRUE(CarpetaDatos::Nombres(carpeta.datos).empty());
}

TEST_F(DescargasOpciones, AQuestionGoesAwayWhenAnotherRowIsAsked) {
    Descargar(Tema(0), 2000);
    Descargar(Tema(1), 2000);
    abrir();
    tap("Ajustes/Scroll/Lista/FilaDescargas");
    tb.step(6);
    tap(ventana("Fila0/BtnBorrar"));
    tap(ventana("Fila1/BtnBorrar"));
    // One question at most is open: asking on the second row withdraws the one on the first, whose
    // next tap then counts as a first tap again.
    EXPECT_NE(texto(ventana("Fila0/Tamano")), "Toca otra vez para borrar");
    // A tap on the first row asks again: it deletes nothing.
    tap(ventana("Fila0/BtnBorrar"));
    EXPECT_FALSE(Tema(0).NecesitaActualizar());
    EXPECT_FALSE(Tema(1).NecesitaActualizar());
}

TEST(TextoTamano, ReadsInKilobytesMegabytesAndGigabytesWithADecimalComma) {
    EXPECT_EQ(MenuDescargas::TextoTamano(0), "0 KB");
    // A single byte already counts as 1 KB, so a file that exists is not shown as empty.
    EXPECT_EQ(MenuDescargas::TextoTamano(1), "1 KB");
    // The unit changes at exactly 1024 * 1024 bytes. One byte less still reads in kilobytes, as
    // 1024 KB, and not as 1,0 MB.
    EXPECT_EQ(MenuDescargas::TextoTamano(1024 * 1024 - 1), "1024 KB");
    EXPECT_EQ(MenuDescargas::TextoTamano(1024 * 1024), "1,0 MB");
    EXPECT_EQ(MenuDescargas::TextoTamano(std::int64_t(12.44 * 1024 * 1024)), "12,4 MB");
    // The cast comes before the shift because 3 * 2^30 does not fit in a 32-bit int.
    EXPECT_EQ(MenuDescargas::TextoTamano(std::int64_t(3) << 30), "3,0 GB");
}

TEST_F(DescargasOpciones, TheStreakSwitchStandsAsStoredAndStoresEachChange) {
    // Stored before the screen opens, so the switch has to start from the saved value.
    DiarioPractica::setMostrarRachas(false);
    abrir();
    auto* slider = tb.engine.find("MenuOpciones/Ajustes/Scroll/Lista/FilaRachas/SliderRachas")->get<SliderOpciones>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->estado());
    tap("Ajustes/Scroll/Lista/FilaRachas/SliderRachas");
    // Eight frames give the switch 0.4 s to finish moving before the stored value is read.
    tb.step(8);
    EXPECT_TRUE(DiarioPractica::mostrarRachas());
    tap("Ajustes/Scroll/Lista/FilaRachas/SliderRachas");
    tb.step(8);
    EXPECT_FALSE(DiarioPractica::mostrarRachas());
}

}  // namespace
