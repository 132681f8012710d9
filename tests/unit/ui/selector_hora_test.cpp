/*
 * Checks the time picker from outside: the number that carries a date and time, then the dialog
 * with its hour and minute columns, its buttons and its place on the screen. Selector opens it
 * over an empty screen and records the outcome in elegido or cancelaciones. Nodes are looked up by
 * path under SelectorHora::kNombre, so the paths here must match the names the picker gives them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "ui/scroll_infinito.h"
#include "ui/selector_hora.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

TEST(ValorDeHora, ADateAndTimeComesBackFromItsValue) {
    const DateTime casos[] = {
        {1970, 1, 1, 0, 0, 0},    {1970, 1, 1, 7, 5, 0},    {2026, 3, 29, 23, 59, 59},
        {2024, 2, 29, 12, 30, 0}, {1969, 12, 31, 23, 0, 0}, {1, 1, 1, 9, 0, 0},
    };
    for (const DateTime& t : casos) {
        std::int64_t v = TimePicker::encode_picked_time(t);
        EXPECT_EQ(TimePicker::decode_picked_time(v), t) << v;
    }
    // Fixes the unit as seconds from the start of 1970: one day of 86400 plus 1. A round trip
    // alone would pass with any unit.
    EXPECT_EQ(TimePicker::encode_picked_time({1970, 1, 2, 0, 0, 1}), 86401);
}

// The desktop's picker on a 1080 × 1920 screen.
class Selector : public ::testing::Test {
protected:
    void SetUp() override {
        tb.engine.register_screen("Prueba", [](Node&) {});
        tb.engine.register_screen("Otra", [](Node&) {});
        tb.engine.load_screen("Prueba");
        tb.step();
    }
    void abrir(ScreenRect ancla = {700, 600, 360, 120}, DateTime inicial = {1970, 1, 1, 9, 0, 0}) {
        selector.show(
            ancla, inicial, [this](std::int64_t v) { elegido = v; }, [this] { ++cancelaciones; });
        // Five frames of 0.05 s let the columns be built and come to rest before a test reads
        // them.
        tb.step(5);
    }
    Node* modal() { return tb.engine.find(SelectorHora::kNombre); }
    Node* nodo(const std::string& path) { return tb.engine.find(std::string(SelectorHora::kNombre) + "/" + path); }
    ScrollInfinito& columna(const std::string& nombre) { return *nodo("Tarjeta/" + nombre)->get<ScrollInfinito>(); }
    std::string valor(const std::string& nombre) {
        auto& c = columna(nombre);
        // The text and not the index, so the leading zero in "05" is checked too.
        return c.nombreElementos[std::size_t(c.indiceActual)];
    }
    Vec2 pixel(const std::string& path) { return tb.engine.canvas_to_pixel(nodo(path)->canvas_position()); }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void tap(const std::string& path) { ASSERT_TRUE(tb.tap(std::string(SelectorHora::kNombre) + "/" + path)) << path; }
    // The card's top and bottom edges in pixels.
    std::pair<float, float> bordes() {
        Node* t = nodo("Tarjeta");
        // Adds half a size in canvas units to a pixel position, which holds while one unit is one
        // pixel and the card's position is its centre.
        float cy = tb.engine.canvas_to_pixel(t->canvas_position()).y;
        return {cy - t->size().y * 0.5f, cy + t->size().y * 0.5f};
    }

    TestBackend tb{0.05f};
    // Declared after tb, so it is destroyed first, while the engine still exists.
    SelectorHora selector;
    std::optional<std::int64_t> elegido;
    int cancelaciones = 0;
};

TEST_F(Selector, OpensOnTheInitialTimeAndAcceptsIt) {
    abrir({700, 600, 360, 120}, {2026, 3, 14, 18, 45, 0});
    ASSERT_NE(modal(), nullptr);
    EXPECT_EQ(valor("Horas"), "18");
    EXPECT_EQ(valor("Minutos"), "45");
    EXPECT_EQ(columna("Horas").nombreElementos.size(), 24u);
    EXPECT_EQ(columna("Minutos").nombreElementos.front(), "00");
    EXPECT_EQ(columna("Minutos").nombreElementos.back(), "59");
    tap("Tarjeta/BtnAceptar");
    ASSERT_TRUE(elegido);
    EXPECT_EQ(selector.to_date_time(*elegido), (DateTime{2026, 3, 14, 18, 45, 0}));
    EXPECT_EQ(cancelaciones, 0);
    tb.step();
    EXPECT_EQ(modal(), nullptr);
}

TEST_F(Selector, TheMouseWheelAndADragMoveTheColumns) {
    abrir();
    // One row a notch: from 00, five notches reach 05.
    tb.engine.pointer_scroll(pixel("Tarjeta/Minutos"), -5);  // towards the user: later minutes
    tb.step(30);
    EXPECT_EQ(valor("Minutos"), "05");
    // Two rows down brings the earlier hours up, 84 units a row.
    Vec2 p = pixel("Tarjeta/Horas");
    tb.engine.pointer_down(p);
    tb.engine.pointer_move({p.x, p.y + 8});
    // 168 is two rows of 84. Even with the first 8 counted, 176 / 84 is about 2.1, and the nearest
    // row is still two away, so 09 becomes 07.
    tb.engine.pointer_move({p.x, p.y + 8 + 168});
    tb.step();
    tb.engine.pointer_up({p.x, p.y + 8 + 168});
    tb.step(30);
    EXPECT_EQ(valor("Horas"), "07");
    // The frame over the centre row passes the wheel on too.
    tb.engine.pointer_scroll(pixel("Tarjeta/MarcoHoras"), 1);
    tb.step(30);
    EXPECT_EQ(valor("Horas"), "06");
    tap("Tarjeta/BtnAceptar");
    ASSERT_TRUE(elegido);
    DateTime t = selector.to_date_time(*elegido);
    EXPECT_EQ(t, (DateTime{1970, 1, 1, 6, 5, 0}));
}

TEST_F(Selector, CancelOrATapBesideTheCardCancelsOnce) {
    for (const char* como : {"Tarjeta/BtnCancelar", "Velo"}) {
        SCOPED_TRACE(como);
        // The loop reuses one fixture, so the count starts again for each way of cancelling.
        cancelaciones = 0;
        abrir();
        if (std::string(como) == "Velo")
            tb.engine.pointer_down({20, 20}), tb.engine.pointer_up({20, 20}), tb.step();
        else
            tap(como);
        EXPECT_EQ(cancelaciones, 1);
        EXPECT_FALSE(elegido);
        // The callback is checked before this frame and the removal of the dialog after it.
        tb.step();
        EXPECT_EQ(modal(), nullptr);
    }
}

TEST_F(Selector, ASecondPickerCancelsTheFirstAndAScreenChangeCallsNobody) {
    abrir();
    abrir();
    // The second show cancels the first picker; its own callbacks have not run yet.
    EXPECT_EQ(cancelaciones, 1);
    tb.engine.load_screen("Otra");
    tb.step(3);
    EXPECT_EQ(modal(), nullptr);
    EXPECT_EQ(cancelaciones, 1);
    EXPECT_FALSE(elegido);
    // Opening again after that is fine.
    abrir();
    tap("Tarjeta/BtnAceptar");
    EXPECT_TRUE(elegido);
}

TEST_F(Selector, TheCardSitsUnderItsAnchorOrOverItNearTheBottom) {
    abrir({700, 600, 360, 120});
    auto [arriba, abajo] = bordes();
    // The anchor starts at 600 and is 120 high, so its bottom edge is at 720 and the gap must stay
    // under 40.
    EXPECT_GT(arriba, 720);  // under the anchor's bottom edge
    EXPECT_LT(arriba, 760);
    Node* t = nodo("Tarjeta");
    float cx = tb.engine.canvas_to_pixel(t->canvas_position()).x;
    // Centred on the anchor as far as the screen's edge allows.
    EXPECT_LE(cx + t->size().x * 0.5f, 1080);
    EXPECT_GT(cx, 700);
    tap("Tarjeta/BtnCancelar");

    abrir({300, 1500, 360, 120});
    // The edges are copies taken from the first card, so they are read again for the new one.
    std::tie(arriba, abajo) = bordes();
    EXPECT_LT(abajo, 1500);  // over it
    EXPECT_GT(abajo, 1460);
    // Away from the screen's sides the card is centred on its anchor: 300 + 360 / 2 = 480.
    EXPECT_NEAR(tb.engine.canvas_to_pixel(nodo("Tarjeta")->canvas_position()).x, 480, 0.5f);
}

}  // namespace
