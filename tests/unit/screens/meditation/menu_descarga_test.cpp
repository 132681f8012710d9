/*
 * Drives the download dialog by hand, without any network: the tests open it with Mostrar, feed it
 * file counts and percentages through the two ActualizarProgreso calls, and read back what its
 * bar, texts and buttons show. The dialog is complete once the count has reached the total and the
 * last percentage is 1, in either order; the accept button then takes the place of the bar.
 * Opening it again has to clear that state, and several tests depend on this by reusing one
 * dialog.
 */
#include "screens/meditation/menu_descarga.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "screens/meditation/layout_descarga.h"
#include "ui/curvas.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// The dialog as its layout builds it, on a screen of its own.
class DialogoDescarga : public ::testing::Test {
protected:
    // The builder runs while the screen loads, so menu is null until then. A fatal failure here
    // makes GoogleTest skip the test body, which would dereference it.
    void SetUp() override {
        tb.engine.register_screen("Prueba", [this](Node& root) { menu = &ConstruirMenuDescarga(root); });
        tb.engine.load_screen("Prueba");
        tb.step();
        ASSERT_NE(menu, nullptr);
    }

    void tap(const std::string& path) { ASSERT_TRUE(tb.tap(path)) << path; }

    bool abierto() const { return menu->node().active_in_hierarchy(); }
    bool barraVisible() const { return menu->sliderProgreso->node().active_in_hierarchy(); }
    bool botonVisible() const { return menu->btnAceptar->active_in_hierarchy(); }
    bool completo() const { return !barraVisible() && botonVisible(); }
    std::string contador() const { return menu->textoProgreso->content; }
    std::string porcentaje() const { return menu->textoPorcentajeDescargaAudio->content; }

    // Three steps of this size cover the whole slide of the card: the first test finds it a third
    // of the way after one and at rest after three.
    TestBackend tb{0.1f};
    MenuDescarga* menu = nullptr;
    int aceptados = 0;
};

TEST_F(DialogoDescarga, StartsHiddenAndOpensDownloadingWithTheCardSlidingUp) {
    EXPECT_FALSE(abierto());
    menu->Mostrar([this] { ++aceptados; });
    EXPECT_TRUE(abierto());
    EXPECT_TRUE(barraVisible());
    EXPECT_FALSE(botonVisible());
    EXPECT_EQ(menu->sliderProgreso->value(), 0.0f);

    const Vec2& pos = menu->popUpTransform->rect.anchored_position;
    EXPECT_EQ(pos, (Vec2{0, -1300}));
    tb.step();
    // A third of the way in time, a cubic ease-out has covered 1 - (2/3)^3 = 19/27 of the
    // distance, which puts the card near -385; a steady slide would be near -867.
    EXPECT_NEAR(pos.y, Curvas::EaseOutCubic(-1300, 0, 1.0f / 3), 0.5f);
    EXPECT_EQ(pos.x, 0.0f);
    tb.step(2);
    EXPECT_EQ(pos, (Vec2{0, 0}));
}

TEST_F(DialogoDescarga, ASingleFileCompletesOnceWhicheverOfTheLastTwoReportsComesSecond) {
    for (bool cuentaPrimero : {true, false}) {
        SCOPED_TRACE(cuentaPrimero ? "count first" : "percentage first");
        // The second round reuses the completed dialog of the first, so it also depends on Mostrar
        // starting over.
        menu->Mostrar();
        menu->ActualizarProgresoTotal(0, 1);
        EXPECT_EQ(contador(), "Descargando... 0/1");
        menu->ActualizarProgresoAudio(0.5f);
        EXPECT_EQ(porcentaje(), "50,00 %");
        EXPECT_FLOAT_EQ(menu->sliderProgreso->value(), 0.5f);
        EXPECT_FALSE(completo());

        if (cuentaPrimero) {
            menu->ActualizarProgresoTotal(1, 1);
            // The count is full but the last percentage is still 0.5, so one file of one is not
            // enough.
            EXPECT_FALSE(completo());
            menu->ActualizarProgresoAudio(1.0f);
        } else {
            menu->ActualizarProgresoAudio(1.0f);
            EXPECT_FALSE(completo());
            menu->ActualizarProgresoTotal(1, 1);
        }
        EXPECT_TRUE(completo());
        EXPECT_TRUE(menu->mostrandoDescargaCompleta);
        // The texts stay as the last reports left them.
        EXPECT_EQ(contador(), "Descargando... 1/1");
        EXPECT_EQ(porcentaje(), "100,00 %");

        // Both conditions hold now; more reports change nothing.
        menu->ActualizarProgresoTotal(1, 1);
        menu->ActualizarProgresoAudio(1.0f);
        EXPECT_TRUE(completo());
    }
}

TEST_F(DialogoDescarga, AFileThatIsNotTheLastDoesNotComplete) {
    menu->Mostrar();
    for (int i = 0; i < 3; ++i) {
        menu->ActualizarProgresoTotal(i, 3);
        EXPECT_EQ(contador(), "Descargando... " + std::to_string(i) + "/3");
        menu->ActualizarProgresoAudio(0.25f);
        menu->ActualizarProgresoAudio(1.0f);
        EXPECT_FALSE(completo()) << "file " << i;
    }
    // The percentage left by the third file is still 1, so the count alone completes the dialog
    // here.
    menu->ActualizarProgresoTotal(3, 3);
    EXPECT_EQ(contador(), "Descargando... 3/3");
    EXPECT_TRUE(completo());
}

TEST_F(DialogoDescarga, OpeningAgainAfterACompletedDownloadStartsOverDownloading) {
    menu->Mostrar();
    menu->ActualizarProgresoTotal(0, 1);
    menu->ActualizarProgresoAudio(1.0f);
    menu->ActualizarProgresoTotal(1, 1);
    ASSERT_TRUE(completo());

    menu->Mostrar();
    EXPECT_FALSE(menu->mostrandoDescargaCompleta);
    EXPECT_TRUE(barraVisible());
    EXPECT_FALSE(botonVisible());
    EXPECT_EQ(menu->sliderProgreso->value(), 0.0f);
    menu->ActualizarProgresoTotal(0, 2);
    menu->ActualizarProgresoAudio(1.0f);
    // A completed state left over from the first download would show up here, since 0 of 2 files
    // is not complete at any percentage.
    EXPECT_FALSE(completo());
}

TEST_F(DialogoDescarga, TheAcceptButtonRunsTheCompletionOnceAndCloses) {
    // The round without a completion comes second: if the dialog kept the callback of the first
    // round, aceptados would read 1 there instead of 0.
    for (bool conCompletion : {true, false}) {
        SCOPED_TRACE(conCompletion ? "with completion" : "without");
        aceptados = 0;
        if (conCompletion)
            menu->Mostrar([this] { ++aceptados; });
        else
            menu->Mostrar();
        menu->ActualizarProgresoTotal(0, 1);
        menu->ActualizarProgresoAudio(1.0f);
        menu->ActualizarProgresoTotal(1, 1);
        tb.step(4);
        tap("Prueba/MenuDescarga/BtnAceptar");
        EXPECT_EQ(aceptados, conCompletion ? 1 : 0);
        EXPECT_FALSE(abierto());
    }
}

TEST_F(DialogoDescarga, CancelIsThereOnlyWhileDownloadingAndClosesOnce) {
    int cancelados = 0;
    menu->Mostrar([this] { ++aceptados; }, [&cancelados] { ++cancelados; });
    tb.step(4);
    EXPECT_TRUE(menu->btnCancelar->active_in_hierarchy());
    menu->ActualizarProgresoTotal(0, 2);
    menu->ActualizarProgresoAudio(0.5f);
    tap("Prueba/MenuDescarga/BtnCancelar");
    EXPECT_EQ(cancelados, 1);
    EXPECT_EQ(aceptados, 0);
    EXPECT_FALSE(abierto());

    // Complete, only the accept button is left.
    menu->Mostrar([this] { ++aceptados; }, [&cancelados] { ++cancelados; });
    menu->ActualizarProgresoTotal(1, 1);
    menu->ActualizarProgresoAudio(1.0f);
    tb.step(4);
    EXPECT_TRUE(completo());
    EXPECT_FALSE(menu->btnCancelar->active_in_hierarchy());
    // The button is hidden and cannot be tapped, so the handler is called directly: on a completed
    // dialog it must neither run the cancel callback nor close.
    menu->OnBtnCancelar();
    EXPECT_EQ(cancelados, 1);
    EXPECT_TRUE(abierto());
}

TEST_F(DialogoDescarga, PercentagesReadWithTwoDecimalsInSpanishForm) {
    struct Caso {
        float porcentaje;
        const char* texto;
    };
    // Reports are fractions of 1, shown times 100: 0.12345 is 12.345 %, which rounds to 12,35.
    const Caso casos[] = {
        {0.0f, "0,00 %"},   {0.5f, "50,00 %"},  {1.0f, "100,00 %"}, {0.12345f, "12,35 %"},
        {0.0004f, "0,04 %"}, {0.6168f, "61,68 %"},
    };
    menu->Mostrar();
    for (const Caso& c : casos) {
        menu->ActualizarProgresoAudio(c.porcentaje);
        EXPECT_EQ(porcentaje(), c.texto) << c.porcentaje;
    }
}

TEST(FormatoN2, RoundsHalvesAwayFromZeroAndGroupsThousandsTheSpanishWay) {
    struct Caso {
        double valor;
        const char* texto;
    };
    // 0.125 is exact in binary, so it is a true half, and rounding to even would give 0,12.
    // 999.999 shows that rounding comes before grouping: the carry makes a fourth digit, which
    // needs its point.
    const Caso casos[] = {
        {0.125, "0,13"}, {2.5, "2,50"}, {999.999, "1.000,00"}, {1234567.891, "1.234.567,89"}, {-0.125, "-0,13"},
        {-1500, "-1.500,00"},
    };
    for (const Caso& c : casos) EXPECT_EQ(MenuDescarga::FormatoN2(c.valor), c.texto) << c.valor;
}

}  // namespace
