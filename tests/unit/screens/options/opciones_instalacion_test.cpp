// The options rows only a browser has: installing the page as an app, and
// the room its data takes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/testing/fake_app_install.h"
#include "platform/testing/test_backend.h"
#include "screens/options/opciones_instalacion.h"
#include "state/datos_juego.h"

using namespace platform;
using platform::testing::FakeAppInstall;
using platform::testing::TestBackend;

namespace {

const std::string kLista = "MenuOpciones/Ajustes/Scroll/Lista/";

class OpcionesNavegador : public ::testing::Test {
protected:
    void SetUp() override {
        DatosJuego::ReiniciarCache();
        RegistrarPantallas(tb.engine);
    }
    void abrir() {
        tb.engine.load_screen("MenuOpciones");
        tb.step(2);
    }
    Node* fila(const std::string& nombre) { return tb.engine.find(kLista + nombre); }
    bool visible(const std::string& nombre) {
        Node* n = fila(nombre);
        return n && n->active_in_hierarchy();
    }
    std::string espacio() { return fila("FilaEspacio/Valor")->get<Text>()->content; }

    TestBackend tb{0.05f};
    FakeAppInstall navegador;
};

TEST_F(OpcionesNavegador, WithoutABrowserNeitherRowShows) {
    abrir();
    EXPECT_FALSE(visible("FilaInstalar"));
    EXPECT_FALSE(visible("FilaEspacio"));
    EXPECT_TRUE(visible("FilaAcercaDe"));
}

TEST_F(OpcionesNavegador, TheInstallRowFollowsTheBrowsersOfferAndAsksOnce) {
    services().app_install = &navegador;
    abrir();
    EXPECT_FALSE(visible("FilaInstalar"));
    EXPECT_TRUE(visible("FilaEspacio"));

    // The browser offers it while the screen is open.
    navegador.change(true);
    tb.step();
    ASSERT_TRUE(visible("FilaInstalar"));
    // Laid out in the list like the other rows, above "Acerca de".
    EXPECT_GT(fila("FilaInstalar")->rect.anchored_position.y, fila("FilaAcercaDe")->rect.anchored_position.y);

    ASSERT_TRUE(tb.tap(kLista + "FilaInstalar"));
    EXPECT_EQ(navegador.prompts, 1);
    // The prompt is the browser's; once it has been used the browser offers none.
    navegador.offered = false;
    navegador.answer_install(true);
    tb.step();
    EXPECT_FALSE(visible("FilaInstalar"));
}

TEST_F(OpcionesNavegador, AnOfferFromBeforeTheScreenOpenedShowsTheRow) {
    navegador.offered = true;
    services().app_install = &navegador;
    abrir();
    EXPECT_TRUE(visible("FilaInstalar"));
}

TEST_F(OpcionesNavegador, TheStorageUsedShowsWhenTheBrowserTells) {
    services().app_install = &navegador;
    abrir();
    EXPECT_EQ(espacio(), "…");
    navegador.answer_storage(AppInstall::Storage{12'345'678, 2'000'000'000});
    EXPECT_EQ(espacio(), "12,3 MB");

    abrir();
    navegador.answer_storage(std::nullopt);
    EXPECT_EQ(espacio(), "—");
}

// An answer after the screen has gone reaches nothing.
TEST_F(OpcionesNavegador, AnswersAfterTheScreenHasGoneAreDropped) {
    services().app_install = &navegador;
    navegador.offered = true;
    abrir();
    ASSERT_TRUE(tb.tap(kLista + "FilaInstalar"));
    tb.engine.load_screen("MainMenu");
    tb.step(2);
    navegador.answer_storage(AppInstall::Storage{1, 1});
    navegador.answer_install(false);
    navegador.change(false);
    tb.step();
    // Under ASan a callback into the gone screen would be a use after free.
    EXPECT_EQ(tb.engine.find("MenuOpciones"), nullptr);
}

TEST(FormatearEspacio, KilobytesThenTenthsWithAComma) {
    struct Caso {
        std::int64_t bytes;
        const char* texto;
    } casos[] = {
        {-5, "0 KB"},
        {0, "0 KB"},
        {499, "0 KB"},
        {850'000, "850 KB"},
        {999'499, "999 KB"},
        {1'000'000, "1,0 MB"},
        {12'345'678, "12,3 MB"},
        {12'350'000, "12,4 MB"},
        {999'949'999, "999,9 MB"},
        {1'000'000'000, "1,0 GB"},
        {1'250'000'000, "1,3 GB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(OpcionesInstalacion::FormatearEspacio(c.bytes), c.texto);
    }
}

}  // namespace
