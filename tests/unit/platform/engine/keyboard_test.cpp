#include "platform/engine/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/toggle.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// A screen with three buttons in a row, a back control, a switch, a button
// slid off screen and, when asked, a modal veil over everything with a
// close button of its own.
class Teclas : public ::testing::Test {
protected:
    Teclas() {
        tb.engine.register_screen("S", [this](Node& root) {
            const char* names[] = {"A", "B", "C"};
            for (int i = 0; i < 3; ++i) {
                Node* b = root.add_child(names[i]);
                b->rect = Rect::centered(-300.0f + 300.0f * float(i), 0, 200, 100);
                b->add<Image>(Color::rgb(0x3355aa));
                b->add<Button>([this, n = names[i]] { clicks.push_back(n); });
            }
            Node* back = root.add_child("Atras");
            back->rect = Rect::centered(-400, 800, 120, 120);
            back->add<Image>();
            back->add<Button>([this] { clicks.push_back("Atras"); }).shortcuts = {Key::Back};
            Node* sw = root.add_child("Interruptor");
            sw->rect = Rect::centered(0, -400, 200, 100);
            sw->add<Image>();
            interruptor = &sw->add<Toggle>();
            Node* off = root.add_child("Fuera");
            off->rect = Rect::centered(2000, 0, 200, 100);
            off->add<Image>();
            off->add<Button>([this] { clicks.push_back("Fuera"); }).shortcuts = {Key::Back};

            Node* veil = root.add_child("Velo");
            veil->rect = Rect::stretch();
            veil->add<Image>(Color{0, 0, 0, 0.5f});
            Node* close = veil->add_child("Cerrar");
            close->rect = Rect::centered(0, 400, 200, 100);
            close->add<Image>();
            close->add<Button>([this, veil] {
                clicks.push_back("Cerrar");
                veil->set_active(false);
            }).shortcuts = {Key::Back};
            veil->set_active(false);
        });
        tb.engine.load_screen("S");
        tb.step();
    }

    void key(Key k) {
        tb.engine.key(k);
        tb.step();
    }
    std::string focused() {
        Node* n = tb.engine.keyboard().focused();
        return n ? n->name() : "";
    }

    TestBackend tb;
    std::vector<std::string> clicks;
    Toggle* interruptor = nullptr;
};

TEST_F(Teclas, BackClicksTheTopmostBackControlATapCouldReach) {
    key(Key::Back);
    // The one slid off screen is later in the tree but cannot be reached.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Atras"}));

    clicks.clear();
    tb.engine.find("S/Velo")->set_active(true);
    key(Key::Back);
    key(Key::Back);
    // The pop-up's close first; then, the pop-up gone, the screen's.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Cerrar", "Atras"}));

    clicks.clear();
    tb.engine.find("S/Atras")->get<Button>()->is_interactable = false;
    key(Key::Back);
    key(Key::Space);  // nothing takes it
    EXPECT_TRUE(clicks.empty());
}

// A panel that slides in takes no taps until it stands still: the back key
// pressed meanwhile waits for it, a while and no longer.
TEST_F(Teclas, ABackPressedBeforeItsControlCanTakeItWaitsForIt) {
    Button* atras = tb.engine.find("S/Atras")->get<Button>();
    const int segundo = int(1.0f / tb.frame_time + 0.5f);  // the longest wait: a second
    struct Caso {
        const char* nombre;
        int cuadros;  // frames until the control can take it
        bool llega;
    };
    const Caso casos[] = {{"next frame", 1, true}, {"half the hold", segundo / 2, true}, {"too late", segundo + 2, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        clicks.clear();
        atras->is_interactable = false;
        key(Key::Back);
        tb.step(c.cuadros - 1);
        EXPECT_TRUE(clicks.empty());
        atras->is_interactable = true;
        tb.step();
        EXPECT_EQ(clicks, c.llega ? std::vector<std::string>{"Atras"} : std::vector<std::string>{});
        EXPECT_FALSE(tb.engine.keyboard().waiting());
    }

    // A waiting key goes to whatever takes it first: here a pop-up's close.
    clicks.clear();
    atras->is_interactable = false;
    key(Key::Back);
    tb.engine.find("S/Velo")->set_active(true);
    tb.step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Cerrar"}));
    EXPECT_FALSE(tb.engine.keyboard().waiting());
}

TEST_F(Teclas, TabWalksTheReachableControlsInTreeOrderAndReturnClicksTheFocusedOne) {
    std::vector<std::string> walk;
    for (int i = 0; i < 6; ++i) {
        key(Key::FocusNext);
        walk.push_back(focused());
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"A", "B", "C", "Atras", "Interruptor", "A"}));
    key(Key::FocusPrevious);
    EXPECT_EQ(focused(), "Interruptor");
    key(Key::Activate);
    EXPECT_TRUE(interruptor->is_on());
    key(Key::FocusPrevious);
    key(Key::FocusPrevious);
    key(Key::Activate);
    EXPECT_EQ(clicks, (std::vector<std::string>{"C"}));

    // Under a modal layer only its own controls take the focus.
    tb.engine.find("S/Velo")->set_active(true);
    tb.step();
    key(Key::FocusNext);
    EXPECT_EQ(focused(), "Cerrar");
    key(Key::FocusNext);
    EXPECT_EQ(focused(), "Cerrar");
}

TEST_F(Teclas, TheRingSurroundsTheFocusedControlAndGoesWithIt) {
    EXPECT_EQ(tb.engine.keyboard().ring(), nullptr);  // nothing until a key asks
    key(Key::FocusNext);
    key(Key::FocusNext);
    Node* ring = tb.engine.keyboard().ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->active_in_hierarchy());
    // B: 200 x 100 around the canvas centre (540, 960), plus a gap of 8 and a stroke of 6.
    const float pad = 14;
    EXPECT_EQ(ring->rect.anchored_position, (Vec2{440 - pad, 910 - pad}));
    EXPECT_EQ(ring->rect.size_delta, (Vec2{200 + 2 * pad, 100 + 2 * pad}));
    // It never takes a tap meant for the control.
    EXPECT_EQ(tb.engine.hit_test(tb.engine.canvas_to_pixel({540, 960 + 50 + 8})), nullptr);

    // Following a control that moves.
    tb.engine.find("S/B")->rect.anchored_position.y = 100;
    tb.step();
    EXPECT_EQ(ring->rect.anchored_position, (Vec2{440 - pad, 1010 - pad}));

    // Covered, the control loses the ring; a new screen forgets the focus.
    tb.engine.find("S/Velo")->set_active(true);
    tb.step();
    EXPECT_FALSE(ring->active_in_hierarchy());
    tb.engine.find("S/Velo")->set_active(false);
    tb.step();
    EXPECT_TRUE(ring->active_in_hierarchy());
    tb.engine.load_screen("S");
    tb.step();
    EXPECT_EQ(focused(), "");
    EXPECT_FALSE(ring->active_in_hierarchy());
    key(Key::Activate);
    EXPECT_TRUE(clicks.empty());
}

// A vertical list 4000 units long in a 1000-unit viewport, with no wheel
// step of its own.
TEST(RuedaDelRaton, EveryScrollViewTakesTheWheelAndStopsAtItsEnds) {
    TestBackend tb;
    ScrollView* sv = nullptr;
    tb.engine.register_screen("L", [&](Node& root) {
        Node* view = root.add_child("Vista");
        view->rect = Rect::centered(0, 0, 800, 1000);
        view->add<Image>();
        sv = &view->add<ScrollView>();
        Node* content = view->add_child("Contenido");
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 800, 4000);
        sv->content = content;
        Node* row = content->add_child("Fila");
        row->rect = Rect::stretch();
        row->add<Image>();
    });
    tb.engine.load_screen("L");
    tb.step();
    ASSERT_EQ(sv->normalized_position().y, 1.0f);
    Vec2 over = tb.engine.canvas_to_pixel({540, 960});
    float y0 = sv->content->rect.anchored_position.y;

    // Turned towards the user, the list moves up, a tenth of the screen a notch.
    tb.engine.pointer_scroll(over, -2);
    tb.step();
    EXPECT_FLOAT_EQ(sv->content->rect.anchored_position.y - y0, 2 * 192.0f);
    // A wheel elsewhere moves nothing.
    tb.engine.pointer_scroll(tb.engine.canvas_to_pixel({540, 1800}), -2);
    tb.step();
    EXPECT_FLOAT_EQ(sv->content->rect.anchored_position.y - y0, 2 * 192.0f);
    // Far past either end, it stops there.
    tb.engine.pointer_scroll(over, -1000);
    tb.step();
    EXPECT_FLOAT_EQ(sv->normalized_position().y, 0.0f);
    tb.engine.pointer_scroll(over, 1000);
    tb.step();
    EXPECT_FLOAT_EQ(sv->normalized_position().y, 1.0f);
}

}  // namespace
