#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "ui/controlador_fecha.h"
#include "ui/scroll_infinito.h"
#include "ui/scroll_view_event_handler.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

std::vector<std::string> Valores(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(std::to_string(i));
    return v;
}

// Columns 300 units high with three rows showing (rows 100 apart), their
// centre mark at the middle; frames of 0.1 s and a snapping rate of 5, so
// each frame eases half of what is left.
class Rueda : public ::testing::Test {
protected:
    void SetUp() override {
        tb.engine.register_screen("Prueba", [this](Node& root) {
            auto& grupo = root.add<ControladorFecha>();
            for (auto [nombre, x, inicial, cuantos] : columnas) {
                Node* col = root.add_child(nombre);
                col->rect = Rect::centered(x, 0, 200, 300);
                col->add<Image>(Color{0, 0, 0, 1});
                auto& scroll = col->add<ScrollView>();
                auto& s = col->add<ScrollInfinito>();
                Node* panel = col->add_child("Panel");
                panel->rect = Rect::centered(0, 0, 200, 0);
                scroll.content = panel;
                Node* centro = col->add_child("Centro");
                centro->rect = Rect::centered(0, 0, 200, 100);
                s.panel = panel;
                s.centro = centro;
                s.velocidadSwap = 5;
                s.elementosVisbles = 3;
                s.indiceInicial = inicial;
                s.nombreElementos = Valores(cuantos);
                s.textoPlantilla = [](Node& fila) {
                    fila.rect.anchor_min = {0, 0.5f};
                    fila.rect.anchor_max = {1, 0.5f};
                    fila.add<Text>("", 40);
                };
                scroll.on_begin_drag_listener = [&s](const PointerEvent&) { s.Mover(true); };
                scroll.on_end_drag_listener = [&s](const PointerEvent&) { s.Mover(false); };
                grupo.scrolls.push_back(&s);
            }
        });
    }
    void abrir() {
        tb.engine.load_screen("Prueba");
        tb.step();
        horas = &columna("Horas");
        fecha = tb.engine.find("Prueba")->get<ControladorFecha>();
    }
    ScrollInfinito& columna(const std::string& nombre) {
        return *tb.engine.find("Prueba/" + nombre)->get<ScrollInfinito>();
    }
    float& y(ScrollInfinito& s) { return s.panel->rect.anchored_position.y; }
    // The values from the top row down, with each row's height in the
    // column (panel plus row).
    std::vector<std::pair<float, std::string>> filas(ScrollInfinito& s) {
        std::vector<std::pair<float, std::string>> v;
        for (auto& k : s.panel->children()) v.emplace_back(y(s) + k->rect.anchored_position.y, k->get<Text>()->content);
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first > b.first; });
        return v;
    }
    // Rows evenly spaced, values in order around the ring, and the centre
    // value, once at rest, the column's result.
    void enOrden(ScrollInfinito& s) {
        auto v = filas(s);
        const int n = int(s.nombreElementos.size());
        for (std::size_t i = 1; i < v.size(); ++i) {
            EXPECT_NEAR(v[i - 1].first - v[i].first, 100, 0.01f);
            EXPECT_EQ((std::stoi(v[i - 1].second) + 1) % n, std::stoi(v[i].second)) << "row " << i;
        }
    }
    std::string enElCentro(ScrollInfinito& s) {
        for (auto& [h, t] : filas(s))
            if (std::abs(h) < 1) return t;
        return "(none)";
    }

    std::vector<std::tuple<std::string, float, int, int>> columnas{{"Horas", -200, 5, 24}, {"Minutos", 200, 42, 60}};
    TestBackend tb{0.1f};
    ScrollInfinito* horas = nullptr;
    ControladorFecha* fecha = nullptr;
};

TEST_F(Rueda, StartsWithItsFirstValueAtTheCentreAndTheRowsAroundIt) {
    abrir();
    // Five rows made with 5 to 9 down from the centre; on the first frame
    // the two too far below went round to the top, farthest first, and
    // the value at the centre stayed.
    ASSERT_EQ(horas->elementos.size(), 5u);
    std::vector<std::string> anillo;
    for (Text* t : horas->elementos) anillo.push_back(t->content);
    EXPECT_EQ(anillo, (std::vector<std::string>{"5", "6", "7", "3", "4"}));
    EXPECT_EQ(horas->indiceActual, 5);
    EXPECT_EQ(enElCentro(*horas), "5");
    enOrden(*horas);
    // Half the three visible rows plus one beyond the centre.
    EXPECT_NEAR(horas->limite, 250.1f, 1e-3);
    tb.step(10);
    EXPECT_EQ(y(*horas), 0);
    EXPECT_EQ(horas->indiceActual, 5);
}

TEST_F(Rueda, AFirstValueOutsideTheListStartsWhereItWouldWrapTo) {
    for (auto [inicial, esperado] : {std::pair{25, 1}, std::pair{-1, 23}, std::pair{48, 0}}) {
        SCOPED_TRACE(inicial);
        std::get<2>(columnas[0]) = inicial;
        abrir();
        EXPECT_EQ(horas->indiceActual, esperado);
        EXPECT_EQ(enElCentro(*horas), std::to_string(esperado));
        enOrden(*horas);
    }
}

TEST_F(Rueda, MovingByRowsChangesTheValueRoundTheEnds) {
    struct Caso {
        int inicial;
        float filasArriba;  // how far the panel moves up, in rows, in one frame
        int esperado;
    };
    const Caso casos[] = {
        {5, 1, 6},   {5, -1, 4},  {23, 1, 0},  {0, -1, 23},  {5, 3, 8},
        {2, -4, 22}, {5, 30, 11}, {5, -24, 5}, {5, 0.4f, 5}, {5, 0.6f, 6},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.inicial) + " moved " + std::to_string(k.filasArriba));
        std::get<2>(columnas[0]) = k.inicial;
        abrir();
        horas->Mover(true);
        y(*horas) += 100 * k.filasArriba;
        tb.step();
        EXPECT_EQ(horas->indiceActual, k.esperado);
        enOrden(*horas);
        horas->Mover(false);
        tb.step(30);
        EXPECT_EQ(enElCentro(*horas), std::to_string(k.esperado));
        EXPECT_EQ(horas->indiceActual, k.esperado);
    }
}

TEST_F(Rueda, APointerDragOfOneRowUpRaisesTheValue) {
    abrir();
    Vec2 desde = tb.engine.canvas_to_pixel(tb.engine.find("Prueba/Horas")->canvas_position());
    tb.engine.pointer_down(desde);
    for (int i = 1; i <= 10; ++i) {
        tb.engine.pointer_move({desde.x, desde.y - 10.0f * float(i)});
        tb.step();
    }
    EXPECT_NEAR(y(*horas), 100, 0.01f);  // held: no snapping
    tb.engine.pointer_up({desde.x, desde.y - 100});
    tb.step(30);
    EXPECT_EQ(horas->indiceActual, 6);
    EXPECT_EQ(enElCentro(*horas), "6");
}

TEST_F(Rueda, HeldItWaitsAndLetGoItEasesByTheFrameTimesTheRate) {
    abrir();
    horas->Mover(true);
    y(*horas) = 130;
    tb.step(5);
    EXPECT_EQ(y(*horas), 130);
    EXPECT_TRUE(horas->animating());
    horas->Mover(false);
    // The row at 100 below the panel's origin is nearest: half the way each frame.
    for (float esperado : {115.0f, 107.5f, 103.75f}) {
        tb.step();
        EXPECT_NEAR(y(*horas), esperado, 1e-3);
    }
    tb.step(20);
    EXPECT_FALSE(horas->animating());

    // A rate that reaches the whole way in one frame snaps at once.
    horas->velocidadSwap = 10;
    horas->Mover(true);
    y(*horas) = 170;
    tb.step();
    horas->Mover(false);
    tb.step();
    EXPECT_EQ(y(*horas), 200);
}

TEST_F(Rueda, OfTwoRowsEquallyNearTheLaterOneIsTaken) {
    abrir();
    // Halfway: the rows showing 5 (first in order) and 6 are 50 from the centre.
    horas->Mover(true);
    y(*horas) = 50;
    tb.step();
    horas->velocidadSwap = 10;
    horas->Mover(false);
    tb.step(2);
    EXPECT_EQ(y(*horas), 100);
    EXPECT_EQ(enElCentro(*horas), "6");
    EXPECT_EQ(horas->indiceActual, 6);
}

TEST_F(Rueda, SavingBeforeAnyMoveKeepsEachColumnsFirstValue) {
    abrir();
    EXPECT_EQ(fecha->valoresGuarados, (std::vector<int>{0, 0}));
    fecha->GrabarValores();
    EXPECT_EQ(fecha->valoresGuarados, (std::vector<int>{5, 42}));
    columna("Minutos").Mover(true);
    y(columna("Minutos")) -= 200;
    tb.step();
    fecha->GrabarValores();
    EXPECT_EQ(fecha->valoresGuarados, (std::vector<int>{5, 40}));
}

TEST_F(Rueda, AFrameOverTheColumnPassesItsDragsAndWheelOn) {
    abrir();
    Node* col = tb.engine.find("Prueba/Horas");
    col->get<ScrollView>()->wheel_step = 100;
    Node* marco = tb.engine.find("Prueba")->add_child("Marco");
    marco->rect = col->rect;
    marco->add<Image>(Color{0, 0, 0, 0});
    auto& h = marco->add<ScrollViewEventHandler>();
    h.scrollView = col->get<ScrollView>();
    tb.step();

    Vec2 p = tb.engine.canvas_to_pixel(col->canvas_position());
    ASSERT_EQ(tb.engine.hit_test(p), marco);
    tb.engine.pointer_scroll(p, -2);  // towards the user: later values come up
    tb.step(30);
    EXPECT_EQ(horas->indiceActual, 7);
    tb.engine.pointer_down(p);
    tb.engine.pointer_move({p.x, p.y + 8});
    tb.engine.pointer_move({p.x, p.y + 108});
    tb.step();
    EXPECT_TRUE(horas->animating());
    tb.engine.pointer_up({p.x, p.y + 108});
    tb.step(30);
    EXPECT_EQ(horas->indiceActual, 6);

    // Without one set, it takes its own node's scroll view.
    auto& propio = col->add<ScrollViewEventHandler>();
    tb.step();
    EXPECT_EQ(propio.scrollView, col->get<ScrollView>());
}

}  // namespace
