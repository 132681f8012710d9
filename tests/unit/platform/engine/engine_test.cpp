/*
 * Drives the engine through a TestBackend, checking component lifecycle, screen loads, layout,
 * routines, frame time, pointer input, templates and the frame rate asked for. The usual path is
 * to register a builder under a screen name, call load_screen, then step one frame, because the
 * tree is only built inside a frame. Nodes are then looked up by path, such as "S/A", or kept as
 * raw pointers set by the builder. The test changes something, steps again if the effect is
 * deferred, and compares a journal or counter. Those are captured by reference or pointer, so they
 * have to live as long as the callbacks that can still write to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/button.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/routine.h"
#include "platform/engine/scroll_view.h"
#include "platform/engine/slider.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// Records its lifecycle calls into a shared journal.
struct Spy : Component {
    explicit Spy(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
    void awake() override { journal->push_back(name + ":awake"); }
    void on_enable() override { journal->push_back(name + ":enable"); }
    void on_disable() override { journal->push_back(name + ":disable"); }
    void start() override { journal->push_back(name + ":start"); }
    void update() override { journal->push_back(name + ":update"); }
    void on_destroy() override { journal->push_back(name + ":destroy"); }
    void on_application_pause(bool p) override { journal->push_back(name + (p ? ":pause" : ":resume")); }
    // Borrowed, not owned. Several spies can write to one vector, and entries are added at the
    // moment of the call, so a comparison checks the order between components as well as within
    // one.
    std::vector<std::string>* journal;
    std::string name;
};

// Converts to pixels because the pointer calls take screen pixels, not canvas units.
// canvas_position is where the node's pivot lies, so this is the true centre only for a rect
// pivoted in its middle.
Vec2 centre_px(Engine& e, Node& n) { return e.canvas_to_pixel(n.canvas_position()); }

// Press and release land on the same pixel with no frame between them. The step afterwards means
// callers can read their counters without caring whether a click is delivered on release or in the
// next frame.
void tap(TestBackend& tb, Vec2 px) {
    tb.engine.pointer_down(px);
    tb.engine.pointer_up(px);
    tb.step();
}

}  // namespace

TEST(EngineLifecycle, AwakeEnableStartUpdateInOrderAndDisableOnDeactivate) {
    std::vector<std::string> j;  // outlives the engine, which still reports destroys
    TestBackend tb;
    tb.engine.register_screen("S", [&](Node& root) {
        Node* a = root.add_child("A");
        a->add<Spy>(&j, "a");
        Node* b = root.add_child("B");
        // Switched off before the spy is added, so the spy must stay silent through the load. That
        // is why no "b" entry appears in the first journal.
        b->set_active(false);
        b->add<Spy>(&j, "b");
    });
    tb.engine.load_screen("S");
    tb.step();
    EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update"}));

    j.clear();
    Node* b = tb.engine.find("S/B");
    // Waking happens inside set_active itself, with no frame needed, while start waits for the
    // next step. Disabling "A" below is reported just as immediately.
    b->set_active(true);  // the first activation wakes it
    EXPECT_EQ(j, (std::vector<std::string>{"b:awake", "b:enable"}));
    tb.engine.find("S/A")->set_active(false);
    EXPECT_EQ(j.back(), "a:disable");

    j.clear();
    tb.step();
    // "a" is missing because its node is inactive. "b" gets its start in the same frame as its
    // first update, and before it.
    EXPECT_EQ(j, (std::vector<std::string>{"b:start", "b:update"}));
}

TEST(EngineLifecycle, PauseReachesActiveComponentsKeptOnesFirstNewOnesToo) {
    std::vector<std::string> j;  // outlives the nodes that write to it
    TestBackend tb;
    tb.engine.register_screen("S", [&](Node& root) {
        root.add_child("Visible")->add<Spy>(&j, "screen");
        Node* off = root.add_child("Off");
        off->add<Spy>(&j, "inactive");
        off->set_active(false);
        root.add_child("Disabled")->add<Spy>(&j, "disabled").set_enabled(false);
    });
    tb.engine.load_screen("S");
    tb.step();
    Node* kept = tb.engine.create_object("Kept");
    tb.engine.keep_across_loads(kept);
    kept->add<Spy>(&j, "kept");  // added outside a frame, not yet woken
    // Drops the entries from the load, so what follows comes from the pause calls alone. The kept
    // spy has not been woken yet, so its awake and enable still show up.
    j.clear();
    tb.engine.application_pause(true);
    tb.engine.application_pause(false);
    // The pause call first wakes the new spy, then tells it, then the screen's. Resume uses the
    // same order, not the reverse. The spy on the inactive node and the disabled one hear neither
    // call, and no start appears because no frame has run.
    EXPECT_EQ(j, (std::vector<std::string>{"kept:awake", "kept:enable", "kept:pause", "screen:pause", "kept:resume",
                                           "screen:resume"}));
}

TEST(EngineScreens, LoadIsDeferredAndReplacesAllButKeptNodes) {
    std::vector<std::string> j;  // outlives the engine, which still reports destroys
    TestBackend tb;
    tb.engine.register_screen("Uno", [&](Node& root) { root.add_child("X")->add<Spy>(&j, "x"); });
    tb.engine.register_screen("Dos", [](Node& root) { root.add_child("Y"); });
    tb.engine.load_screen("Uno");
    tb.step();
    Node* kept = tb.engine.create_object("Runner");
    tb.engine.keep_across_loads(kept);

    tb.engine.load_screen("Dos");
    EXPECT_EQ(tb.engine.current_screen(), "Uno");  // not until the next frame
    tb.step();
    EXPECT_EQ(tb.engine.current_screen(), "Dos");
    EXPECT_EQ(tb.engine.find("Uno/X"), nullptr);
    EXPECT_NE(tb.engine.find("Dos/Y"), nullptr);
    EXPECT_EQ(tb.engine.find("Runner"), kept);
    // The old screen's component is told of its destruction during the same step that brings in
    // the new screen.
    EXPECT_EQ(j.back(), "x:destroy");
}

TEST(EngineScreens, DestroyedNodeGoesAtEndOfFrameAndItsWatchDies) {
    TestBackend tb;
    tb.engine.register_screen("S", [](Node& root) { root.add_child("A")->add_child("B"); });
    tb.engine.load_screen("S");
    tb.step();
    Node* a = tb.engine.find("S/A");
    // Watches the child rather than the node being destroyed, to show that the whole subtree goes.
    // The watch can be asked after the node is gone, when a raw pointer could no longer be used.
    Watch w = tb.engine.find("S/A/B")->watch();
    a->destroy();
    EXPECT_TRUE(w.alive());
    tb.step();
    EXPECT_FALSE(w.alive());
    EXPECT_EQ(tb.engine.find("S/A"), nullptr);
}

TEST(EngineLiveness, LateCallbackAfterScreenChangeDoesNothing) {
    TestBackend tb;
    int calls = 0;
    std::function<void()> late;
    tb.engine.register_screen("Uno", [&](Node& root) {
        Node* n = root.add_child("Etiqueta");
        // The lambda holds a raw node pointer, which dangles once the screen is replaced. The
        // guard checks the watch first and skips the call when the node is dead, so set_name is
        // never reached then.
        late = guarded(n->watch(), [&calls, n] {
            n->set_name("tocado");
            ++calls;
        });
    });
    tb.engine.register_screen("Dos", [](Node&) {});
    tb.engine.load_screen("Uno");
    tb.step();
    late();
    EXPECT_EQ(calls, 1);
    tb.engine.load_screen("Dos");
    tb.step();
    late();  // an answer arriving after the screen was replaced
    EXPECT_EQ(calls, 1);
}

TEST(EngineCanvas, WidthFollowsScreenAspectAtReferenceHeight) {
    TestBackend tb;
    struct Case {
        int w, h;
        float width;
    } cases[] = {{1080, 1920, 1080.0f}, {1080, 2340, 886.1538f}, {540, 960, 1080.0f}, {1920, 1080, 3413.333f}};
    for (auto c : cases) {
        tb.engine.set_screen_size(c.w, c.h);
        // Height is fixed at 1920 units and width is 1920 * w / h. For 1080 x 2340 that is 1920 *
        // 1080 / 2340 = 886.15. 540 x 960 has the same aspect as 1080 x 1920, so it gives the same
        // 1080 despite having half the pixels.
        EXPECT_NEAR(tb.engine.canvas_size().x, c.width, 0.01f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(tb.engine.canvas_size().y, 1920.0f);
    }
}

TEST(EngineRect, AnchorsPivotScaleAndRotationPlaceTheRectangle) {
    TestBackend tb;  // 1080 x 1920 canvas
    Node& root = tb.engine.screen_root();
    Node* panel = root.add_child("Panel");
    panel->rect = Rect::at({0, 1}, {0.5f, 0.5f}, 100, -200, 400, 300);  // top-left anchor, centred pivot
    EXPECT_EQ(panel->size(), (Vec2{400, 300}));
    // Canvas y grows upwards, so the top-left anchor is (0, 1920). Adding the offset (100, -200)
    // gives (100, 1720).
    EXPECT_EQ(panel->canvas_position(), (Vec2{100, 1720}));

    Node* stretched = panel->add_child("Fill");
    stretched->rect = Rect::stretch();
    // On a stretched rect, size_delta is added to the parent's size instead of being the size
    // itself: 400 - 100 = 300 and 300 - 50 = 250.
    stretched->rect.size_delta = {-100, -50};
    EXPECT_EQ(stretched->size(), (Vec2{300, 250}));

    panel->rect.local_scale = {2, 2, 1};
    Node* corner = panel->add_child("Corner");
    corner->rect = Rect::at({1, 1}, {0.5f, 0.5f}, 0, 0, 10, 10);
    // The panel's top-right corner is (200, 150) from its centred pivot. Scale 2 applies to
    // children's offsets too, which makes it (400, 300) from the panel's position.
    EXPECT_EQ(corner->canvas_position(), (Vec2{100 + 400, 1720 + 300}));

    panel->rect.local_scale = {1, 1, 1};
    panel->rect.rotation = {0, 0, 90};
    Vec2 p = corner->canvas_position();  // (200, 150) turned a quarter anticlockwise
    EXPECT_NEAR(p.x, 100 - 150, 1e-3);
    EXPECT_NEAR(p.y, 1720 + 200, 1e-3);
}

TEST(EngineRoutines, FirstStepInsideStartThenOncePerFrameUntilStopped) {
    TestBackend tb;
    Runner& r = tb.engine.create_object("R")->add<Runner>();
    int steps = 0;
    // Returning true asks for another step and false ends the routine. The limit of 100 is far
    // beyond the frames run here, so only stop can end it.
    RoutineHandle h = r.start_routine([&] { return ++steps < 100; });
    EXPECT_EQ(steps, 1);
    tb.step(3);
    EXPECT_EQ(steps, 4);
    r.stop(h);
    tb.step(3);
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(bool(h));  // a handle stays valid after its routine ended
    EXPECT_FALSE(h.running());
    r.stop(h);  // stopping again is harmless
}

TEST(EngineRoutines, StartedDuringAStepWaitsForTheNextFrameAndMayStopItself) {
    TestBackend tb;
    Runner& r = tb.engine.create_object("R")->add<Runner>();
    int inner = 0, outer = 0;
    r.start_routine([&] {
        // The outer routine's first step runs inside start_routine, so its second, which spawns
        // the inner one, falls in the first frame. The inner one takes its own first step right
        // there and must not be stepped again in that frame.
        if (++outer == 2) r.start_routine([&] { return ++inner < 10; });
        return true;
    });
    tb.step();  // the outer spawns the inner, whose first step runs inside start
    EXPECT_EQ(inner, 1);
    tb.step();
    EXPECT_EQ(inner, 2);

    RoutineHandle self;
    int runs = 0;
    self = r.start_routine([&] {
        ++runs;
        // On the first run start_routine has not returned yet, so self is still empty and this
        // stops nothing. The next frame's run has the real handle, hence at most two runs. The
        // stop wins even though the step then returns true.
        r.stop(self);  // a routine stopping itself from inside its own step
        return true;
    });
    tb.step(2);
    EXPECT_LE(runs, 2);
    EXPECT_FALSE(self.running());
}

TEST(EngineTime, FirstFrameHasNoElapsedTime) {
    TestBackend tb(0.25f);
    // Starts at a value no frame can produce, so a posted task that never ran cannot pass for a
    // zero delta.
    float seen = -1;
    tb.engine.post([&] { seen = tb.engine.delta_time(); });
    tb.step();
    EXPECT_EQ(seen, 0.0f);  // posted tasks run inside the frame and see its time
    EXPECT_EQ(tb.engine.delta_time(), 0.0f);
    tb.step();
    EXPECT_EQ(tb.engine.delta_time(), 0.25f);
    EXPECT_DOUBLE_EQ(tb.engine.time(), 0.25);
}

class EngineInput : public ::testing::Test {
protected:
    void SetUp() override {
        tb.engine.register_screen("S", [this](Node& root) {
            Node* b = root.add_child("Boton");
            b->rect = Rect::centered(0, 0, 300, 100);
            b->add<Image>(Color{});
            button = &b->add<Button>([this] { ++clicks; });

            // Added after the button, so it lies on top of it. It has an Image but no Button: a
            // picture alone is enough to catch a tap.
            modal = root.add_child("Modal");
            modal->rect = Rect::stretch();
            modal->add<Image>(Color{0, 0, 0, 0.5f});
            modal->set_active(false);
        });
        tb.engine.load_screen("S");
        // The builder runs in this frame. Until then button and modal are still null.
        tb.step();
    }
    TestBackend tb;
    Button* button = nullptr;
    Node* modal = nullptr;
    int clicks = 0;
};

TEST_F(EngineInput, ClickReachesTopmostInteractableTarget) {
    Vec2 c = centre_px(tb.engine, button->node());
    tap(tb, c);
    EXPECT_EQ(clicks, 1);

    modal->set_active(true);  // a modal layer blocks what lies under it
    tap(tb, c);
    EXPECT_EQ(clicks, 1);

    modal->get<Group>();
    modal->add<Group>().blocks_input = false;  // unless it lets input through
    tap(tb, c);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EngineInput, DisabledButtonSwallowsClickAndGroupsDisableSubtrees) {
    Vec2 c = centre_px(tb.engine, button->node());
    button->is_interactable = false;
    tap(tb, c);
    EXPECT_EQ(clicks, 0);
    button->is_interactable = true;
    // A group on the button's own node counts as well as one on an ancestor. The button's own flag
    // is true again here, so interactable() returns false purely because of the group.
    button->node().add<Group>().interactable = false;
    tap(tb, c);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->interactable());
}

TEST_F(EngineInput, ReleaseOutsideOrMissIsNoClick) {
    Vec2 c = centre_px(tb.engine, button->node());
    tb.engine.pointer_down(c);
    // Pixel (5, 5) is in a corner, far from the 300 x 100 button in the middle. The first case
    // presses on the button and releases off it; the tap below misses it altogether.
    tb.engine.pointer_up({5, 5});
    tb.step();
    tap(tb, {5, 5});
    EXPECT_EQ(clicks, 0);
}

TEST_F(EngineInput, NodesKeptAcrossLoadsAreHitBeforeTheScreen) {
    // A kept overlay (a dialog that outlives its screen) over the button.
    int kept_clicks = 0;
    // Its rect is left at the default, which has to cover the button's centre for the tap to land
    // on it.
    Node* overlay = tb.engine.create_object("Aviso");
    overlay->add<Image>(Color{0, 0, 0, 0.5f});
    overlay->add<Button>([&kept_clicks] { ++kept_clicks; });
    tb.engine.keep_across_loads(overlay);
    tb.step();
    tap(tb, centre_px(tb.engine, button->node()));
    EXPECT_EQ(kept_clicks, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(EngineInput, AButtonGoneBeforeTheReleaseIsNotClicked) {
    // Pressed, then rebuilt in the same place before the finger comes up
    // (a list refreshing its items): the new button may well take the old
    // one's memory, and must not take the old press's click.
    Vec2 c = centre_px(tb.engine, button->node());
    // Whether the new button reuses the old one's memory is up to the allocator, so the exchange
    // is tried several times.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int new_clicks = 0;
        tb.engine.pointer_down(c);
        tb.step();
        // Read before destroy, because the step that follows removes the node and the pointer to
        // it goes stale.
        Node* root = button->node().parent();
        button->node().destroy();
        tb.step();
        Node* b = root->add_child("Boton");
        b->rect = Rect::centered(0, 0, 300, 100);
        b->add<Image>(Color{});
        button = &b->add<Button>([&new_clicks] { ++new_clicks; });
        tb.engine.pointer_up(c);
        tb.step();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(new_clicks, 0);
        tap(tb, c);  // the new button itself works
        EXPECT_EQ(new_clicks, 1);
        // new_clicks ends with this round, but the button lives on into the next one and is
        // pressed there. Clearing the handlers keeps it from writing to a dead variable.
        button->on_click_handlers.clear();
    }
}

TEST(EngineInputDrag, ScrollViewDragsContentAndCancelsTheClickOfAButtonInside) {
    TestBackend tb;
    ScrollView* sv = nullptr;
    int clicks = 0;
    tb.engine.register_screen("S", [&](Node& root) {
        Node* view = root.add_child("Vista");
        view->rect = Rect::centered(0, 0, 600, 600);
        view->add<Image>(Color{});
        sv = &view->add<ScrollView>();
        Node* content = view->add_child("Contenido");
        // 1800 units of content in a 600 unit view leave 1200 to scroll. Anchor and pivot both sit
        // at the top centre, so it starts with its top showing, which is normalized y = 1; the
        // bottom is 0.
        content->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, 0, 600, 1800);
        sv->content = content;
        Node* b = content->add_child("Boton");
        b->rect = Rect::at({0.5f, 1}, {0.5f, 1}, 0, -100, 400, 150);
        b->add<Image>(Color{});
        b->add<Button>([&] { ++clicks; });
    });
    tb.engine.load_screen("S");
    tb.step();
    EXPECT_NEAR(sv->normalized_position().y, 1.0f, 1e-5);  // top shown

    Node* b = tb.engine.find("S/Vista/Contenido/Boton");
    Vec2 p = centre_px(tb.engine, *b);
    tb.engine.pointer_down(p);
    // Pixel y grows downwards, the opposite of canvas y, so moving up the screen means
    // subtracting.
    tb.engine.pointer_move({p.x, p.y - 60});  // up the screen: content moves up
    tb.engine.pointer_move({p.x, p.y - 300});
    tb.engine.pointer_up({p.x, p.y - 300});
    tb.step();
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(sv->normalized_position().y, 1.0f);

    sv->set_normalized_position({0, 0});
    EXPECT_NEAR(sv->normalized_position().y, 0.0f, 1e-5);
    sv->set_normalized_position({0, 7});  // clamped when dragged, not when set
    sv->clamp();
    EXPECT_NEAR(sv->normalized_position().y, 1.0f, 1e-5);
}

TEST(EngineInputDrag, SliderFollowsPointerAndClampsToRange) {
    TestBackend tb;
    Slider* s = nullptr;
    std::vector<float> seen;
    tb.engine.register_screen("S", [&](Node& root) {
        Node* n = root.add_child("Slider");
        n->rect = Rect::centered(0, 0, 800, 60);
        n->add<Image>(Color{});
        s = &n->add<Slider>();
        s->on_value_changed = [&](float v) { seen.push_back(v); };
    });
    tb.engine.load_screen("S");
    tb.step();
    float scale = tb.engine.canvas_scale();
    Vec2 c = centre_px(tb.engine, s->node());
    // Offsets are in canvas units and scaled to pixels. The slider is 800 wide, so 200 right of
    // centre is (400 + 200) / 800 = 0.75. The press alone already sets the value, without a move.
    tb.engine.pointer_down({c.x + 200 * scale, c.y});  // three quarters along
    tb.engine.pointer_move({c.x + 2000 * scale, c.y});  // past the end
    tb.engine.pointer_up({c.x + 2000 * scale, c.y});
    tb.step();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_NEAR(seen.front(), 0.75f, 1e-4);
    EXPECT_EQ(s->value(), 1.0f);
}

TEST(EngineTemplates, InstantiateBuildsUnderParentAndWakesAtOnce) {
    std::vector<std::string> j;  // outlives the engine, which still reports destroys
    TestBackend tb;
    tb.engine.register_template("Fila", [&](Node& n) { n.add<Spy>(&j, "fila"); });
    tb.engine.register_screen("S", [](Node& root) { root.add_child("Lista"); });
    tb.engine.load_screen("S");
    tb.step();
    Node* list = tb.engine.find("S/Lista");
    Node* a = tb.engine.instantiate("Fila", list);
    tb.engine.instantiate("Fila", list);
    EXPECT_EQ(a->parent(), list);
    EXPECT_EQ(list->children().size(), 2u);
    // No frame has run since the two calls, so awake and enable came from instantiate itself.
    // Start is absent because it waits for a frame.
    EXPECT_EQ(j, (std::vector<std::string>{"fila:awake", "fila:enable", "fila:awake", "fila:enable"}));
    EXPECT_EQ(tb.engine.instantiate("NoExiste", list), nullptr);
}

TEST(EngineIdle, BusyOnlyWhileSomethingMoves) {
    TestBackend tb;
    tb.engine.register_screen("S", [](Node&) {});
    tb.engine.load_screen("S");
    tb.step();
    EXPECT_FALSE(tb.engine.busy());
    Runner& r = tb.engine.create_object("R")->add<Runner>();
    int n = 0;
    // The first step runs inside start_routine and leaves n at 1. The second frame brings it to 3,
    // which ends the routine, so after three frames the engine is idle.
    r.start_routine([&] { return ++n < 3; });
    EXPECT_TRUE(tb.engine.busy());
    tb.step(3);
    EXPECT_FALSE(tb.engine.busy());
    tb.engine.post([] {});
    EXPECT_TRUE(tb.engine.busy());
}

// Moves slowly at `rate` frames a second while `on`; 0: needs every frame.
struct Slow : Component {
    bool on = true;
    float rate = 0;
    bool animating() const override { return on; }
    float frame_rate() const override { return rate; }
};

TEST(EngineIdle, TheFrameRateNeededIsTheFastestAnimationsAndInputOrTasksGetTheFullRate) {
    TestBackend tb;
    tb.engine.set_target_frame_rate(60);
    tb.engine.register_screen("S", [](Node& root) {
        root.add_child("A")->add<Slow>().rate = 8;
        root.add_child("B")->add<Slow>().rate = 12;
    });
    tb.engine.load_screen("S");
    tb.step();
    Slow& a = *tb.engine.find("S/A")->get<Slow>();
    Slow& b = *tb.engine.find("S/B")->get<Slow>();
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 12);
    b.on = false;
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 8);
    // A hidden node moves nothing anyone sees.
    a.node().set_active(false);
    // Here 0 means that no frame is needed at all. From a component's own frame_rate it means the
    // opposite, that every frame is needed.
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 0);
    EXPECT_FALSE(tb.engine.busy());
    a.node().set_active(true);
    // One that gives no rate, or more than the target, gets the target.
    b.on = true, b.rate = 0;
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 60);
    b.rate = 500;
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 60);
    b.on = false;
    tb.engine.post([] {});
    EXPECT_TRUE(tb.engine.has_work());
    // "b" is off, so its 500 is ignored and "a" alone would need 8. The waiting task lifts that to
    // the target until a frame has run it.
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 60);
    tb.step();
    EXPECT_FALSE(tb.engine.has_work());
    EXPECT_FLOAT_EQ(tb.engine.frame_rate_needed(), 8);
}
