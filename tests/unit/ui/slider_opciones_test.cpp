#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "ui/curvas.h"
#include "ui/layout_slider_opciones.h"
#include "ui/slider_opciones.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// One switch alone on a screen, with its calls recorded; frames of 0.1 s,
// so the 0.3 s settle takes three.
class Interruptor : public ::testing::Test {
protected:
    void SetUp() override {
        tb.engine.register_screen("Prueba", [this](Node& root) {
            so = &ConstruirSliderOpciones(root, "Switch", Rect::centered(0, 0, 0, 0));
            so->onCambioEstado = [this](bool e) { llamadas.push_back(e); };
        });
        tb.engine.load_screen("Prueba");
        tb.step();
    }
    Slider& slider() { return *so->slider; }
    // The pixel of the knob's travel at a value, off the ends for values
    // outside 0..1.
    Vec2 en(float v) {
        Node& n = slider().node();
        Vec2 s = n.size();
        Vec2 local{-s.x * n.rect.pivot.x + v * s.x, 0};
        return tb.engine.canvas_to_pixel(n.local_to_canvas().apply(local));
    }
    // Presses at the first value, moves through the others, releases at
    // the last, and runs the frame that sees it.
    void gesto(std::vector<float> valores) {
        tb.engine.pointer_down(en(valores.front()));
        for (float v : valores) tb.engine.pointer_move(en(v));
        tb.engine.pointer_up(en(valores.back()));
        tb.step();
    }
    std::string texto() { return so->texto->content; }
    float relleno() { return so->fill->rect.size_delta.x; }

    TestBackend tb{0.1f};
    SliderOpciones* so = nullptr;
    std::vector<bool> llamadas;
};

TEST_F(Interruptor, WritingTheStateMovesTheKnobAtOnceWithoutTellingTheOwner) {
    EXPECT_EQ(texto(), "off");
    so->setEstado(true);
    EXPECT_TRUE(so->estado());
    EXPECT_EQ(texto(), "on");
    EXPECT_EQ(slider().value(), 1.0f);
    EXPECT_EQ(relleno(), -100.0f);
    so->setEstado(false);
    EXPECT_EQ(texto(), "off");
    EXPECT_EQ(slider().value(), 0.0f);
    EXPECT_EQ(relleno(), 0.0f);
    tb.step(5);
    EXPECT_TRUE(llamadas.empty());
}

TEST_F(Interruptor, ATapThatDoesNotMoveTheKnobFlipsItAfterTheSettle) {
    gesto({0});
    // Released: the settle has begun and tells nothing yet.
    EXPECT_GT(slider().value(), 0.0f);
    EXPECT_LT(slider().value(), 1.0f);
    EXPECT_TRUE(llamadas.empty());
    EXPECT_EQ(texto(), "off");
    tb.step(3);
    EXPECT_EQ(slider().value(), 1.0f);
    EXPECT_EQ(relleno(), -100.0f);
    EXPECT_EQ(texto(), "on");
    EXPECT_TRUE(so->estado());
    EXPECT_EQ(llamadas, std::vector<bool>{true});

    // And back, the same way.
    gesto({1});
    tb.step(3);
    EXPECT_FALSE(so->estado());
    EXPECT_EQ(texto(), "off");
    EXPECT_EQ(llamadas, (std::vector<bool>{true, false}));
}

// Where the knob was when the press came decides the end, however far it went.
TEST_F(Interruptor, AReleaseSettlesAtTheEndOppositeToWhereThePressFoundIt) {
    struct Caso {
        const char* nombre;
        bool desde;
        std::vector<float> gesto;
        float soltado;  // where the settle starts
        bool hasta;
    };
    const Caso casos[] = {
        {"off, dragged a little", false, {0, 0.1f, 0.2f}, 0.2f, true},
        {"on, dragged to 0.9", true, {1, 0.95f, 0.9f}, 0.9f, false},
        {"off, dragged nearly to the end", false, {0, 0.5f, 0.95f}, 0.95f, true},
        {"on, tapped off the knob", true, {0.7f}, 0.7f, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        so->setEstado(k.desde);
        llamadas.clear();
        tb.engine.pointer_down(en(k.gesto.front()));
        for (float v : k.gesto) tb.engine.pointer_move(en(v));
        tb.engine.pointer_up(en(k.gesto.back()));
        tb.step();
        // The settle starts from where the knob was let go: its first step
        // runs inside the release, and the frame may have run a second.
        float fin = k.hasta ? 1.0f : 0.0f, v = slider().value();
        float uno = Curvas::EaseOutQuad(k.soltado, fin, 0.1f / 0.3f),
              dos = Curvas::EaseOutQuad(k.soltado, fin, 0.2f / 0.3f);
        EXPECT_TRUE(std::abs(v - uno) < 1e-3f || std::abs(v - dos) < 1e-3f)
            << v << " is neither " << uno << " nor " << dos;
        EXPECT_NEAR(relleno(), -100 * slider().value(), 1e-4);
        tb.step(3);
        EXPECT_EQ(slider().value(), fin);
        EXPECT_EQ(so->estado(), k.hasta);
        EXPECT_EQ(llamadas, std::vector<bool>{k.hasta});
    }
}

TEST_F(Interruptor, DraggedAwayAndBackExactlyToTheStartItStaysWithoutACall) {
    for (bool desde : {false, true}) {
        SCOPED_TRACE(desde);
        so->setEstado(desde);
        llamadas.clear();
        // Past the end is the end itself.
        float inicio = desde ? 1.0f : 0.0f, fuera = desde ? 1.3f : -0.3f;
        gesto({inicio, 0.5f, fuera});
        tb.step(5);
        EXPECT_EQ(slider().value(), inicio);
        EXPECT_EQ(so->estado(), desde);
        EXPECT_EQ(texto(), desde ? "on" : "off");
        EXPECT_TRUE(llamadas.empty());
    }
}

// Writing the state forgets that the value moved, so the owner's first
// write does not swallow the user's first tap.
TEST_F(Interruptor, ATapRightAfterTheOwnerWroteTheStateStillFlipsIt) {
    so->setEstado(true);
    gesto({1});
    tb.step(3);
    EXPECT_FALSE(so->estado());
    EXPECT_EQ(llamadas, std::vector<bool>{false});
}

TEST_F(Interruptor, ADisabledSwitchIgnoresTheGesture) {
    slider().is_interactable = false;
    gesto({0, 0.6f});
    tb.step(4);
    EXPECT_EQ(slider().value(), 0.0f);
    EXPECT_TRUE(llamadas.empty());
}

TEST_F(Interruptor, ASwitchGoneDuringItsSettleCallsNobody) {
    gesto({0});
    tb.engine.find("Prueba/Switch")->destroy();
    tb.step(4);
    EXPECT_TRUE(llamadas.empty());
}

}  // namespace
