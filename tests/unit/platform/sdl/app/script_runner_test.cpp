/*
 * Runs short scripts against an engine on the test backend and checks their effect, the frames
 * they take and the exact words of their errors. The fixture builds a screen with a node for each
 * obstacle a tap can meet, plus recorder components that keep the events reaching them. Its run()
 * loads a script, then alternates the runner and the engine until the script ends or a frame limit
 * is hit. The clock is the backend's frame time, so durations turn into exact frame counts. The
 * parsing test at the end needs no engine.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/app/script_runner.h"
#include "platform/engine/button.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/pointer.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// Shows its node after a number of updates.
struct ShowLater : Component {
    explicit ShowLater(Node* t, int n) : target(t), updates(n) {}
    void update() override {
        // The count goes on below zero, so the node is activated once and not again; a count that
        // starts at zero never shows it.
        if (--updates == 0) target->set_active(true);
    }
    Node* target;
    int updates;
};

// Records the app's pauses and resumes.
struct PauseRecorder : Component {
    void on_application_pause(bool paused) override { seen.push_back(paused); }
    std::vector<bool> seen;
};

// Records the drag and the wheel it receives.
struct DragRecorder : Component, PointerHandler {
    unsigned pointer_kinds() const override { return kDrag | kScroll; }
    // Notches add up over several events: turns of -3 and 1.5 leave -1.5.
    void on_scroll(const PointerEvent& e) override { notches += e.delta.y, last = e.pixel; }
    float notches = 0;
    void on_begin_drag(const PointerEvent& e) override { begins++, last = e.pixel; }
    void on_drag(const PointerEvent& e) override { drags++, last = e.pixel; }
    void on_end_drag(const PointerEvent& e) override { ends++, last = e.pixel; }
    int begins = 0, drags = 0, ends = 0;
    // Shared by the drag and the wheel: it holds the pixel of whichever event came last.
    Vec2 last;
};

// Records the presses it takes and, every frame a press is held, where the
// engine says the pointer is.
struct PressRecorder : Component, PointerHandler {
    unsigned pointer_kinds() const override { return kPress; }
    void on_pointer_down(const PointerEvent&) override { downs++, held = true; }
    void on_pointer_up(const PointerEvent&) override { ups++, held = false; }
    void update() override {
        // Sampled in update and not in the pointer calls, so a frame whose release arrives before
        // its update adds no position.
        if (held) seen.push_back(engine().pointer_position());
    }
    bool held = false;
    int downs = 0, ups = 0;
    std::vector<Vec2> seen;
};

// What a run left behind. Status -1 means that the script did not load or did not finish within
// the frame limit; otherwise it is the runner's own, 0 for success and 1 for a failed step. When
// loading fails, just the error is filled in.
struct Outcome {
    int status = -1;
    std::string error;
    long frames = 0;
    std::string out;
};

// The screen is built and stepped once before each test. Rectangles are given from the centre of a
// 1080 x 1920 canvas with y upwards, while scripts and events speak in pixels from the top-left
// corner with y downwards.
class ScriptRunnerTest : public ::testing::Test {
protected:
    ScriptRunnerTest() {
        tb.engine.register_screen("Test", [this](Node& root) {
            Node* btn = root.add_child("Btn");
            btn->rect = Rect::centered(0, 600, 400, 150);
            btn->add<Image>(Color::rgb(0x3355aa));
            btn->add<Button>([this] {
                ++clicks;
                // Looked up at the time of the click, because the label is added after this
                // button.
                tb.engine.find("Test/Label")->get<Text>()->content = "pulsado";
            });
            btn->add_child("Caption")->add<Text>("Ir", 40);

            Node* label = root.add_child("Label");
            label->add<Text>("hola \"mundo\"\nadiós", 40);

            // Named after a title, as information windows are.
            Node* titled = root.add_child("Acerca de");
            titled->rect = Rect::centered(350, 300, 300, 150);
            titled->add<Image>();
            // Adds 10 where the other buttons add 1, so the total tells which one was pressed.
            titled->add<Button>([this] { clicks += 10; });

            Node* hidden = root.add_child("Hidden");
            hidden->add<Image>();
            hidden->add<Button>();
            hidden->set_active(false);

            Node* locked = root.add_child("Locked");
            locked->rect = Rect::centered(0, 200, 400, 150);
            locked->add<Image>();
            // Locked by its own flag, while Inner below keeps its flag and is blocked by the group
            // on its parent; a tap must notice both.
            locked->add<Button>().is_interactable = false;

            Node* panel = root.add_child("Panel");
            panel->rect = Rect::centered(0, -200, 400, 150);
            panel->add<Group>().interactable = false;
            Node* inner = panel->add_child("Inner");
            inner->add<Image>();
            inner->add<Button>();

            Node* covered = root.add_child("Covered");
            covered->rect = Rect::centered(0, -600, 400, 150);
            covered->add<Image>();
            covered->add<Button>([this] { ++clicks; });

            Node* pad = root.add_child("Pad");
            pad->rect = Rect::centered(0, -900, 600, 150);
            pad->add<Image>();
            // These two pointers lead into the screen's nodes, so they serve only while this
            // screen stays loaded.
            recorder = &pad->add<DragRecorder>();

            Node* wheel = root.add_child("Wheel");
            wheel->rect = Rect::centered(-350, 300, 300, 300);
            wheel->add<Image>();
            wheel_recorder = &wheel->add<PressRecorder>();

            Node* late = root.add_child("Late");
            late->set_active(false);
            // Sits on the root, as Late itself starts inactive. The step at the end of the
            // constructor uses up one of the three updates.
            root.add<ShowLater>(late, 3);

            // Drawn last, so it lies over Covered.
            Node* modal = root.add_child("Modal");
            modal->rect = Rect::centered(0, -600, 800, 300);
            modal->add<Image>(Color::rgb(0, 0.5f));
        });
        tb.engine.load_screen("Test");
        tb.step();
    }

    // Runs a script with a fresh runner on the fixture's engine, so clicks, preferences and screen
    // changes carry over from one call to the next within a test.
    Outcome run(const std::string& script, long max_frames = 1000) {
        Outcome o;
        std::ostringstream out;
        ScriptRunner runner(out, [this](const std::string& path) {
            // The path is recorded before the result is known, so failed screenshots are listed
            // too. An empty error means that the picture was saved.
            shots.push_back(path);
            return shot_error;
        });
        if (!runner.load(script)) {
            o.error = runner.error();
            return o;
        }
        // The engine has already run frames, at least the fixture's, so the script's own are
        // counted from here.
        long start = tb.engine.frame_count();
        while (tb.engine.frame_count() - start < max_frames) {
            runner.advance(tb.engine, tb.frame_time);
            // Checked between the runner and the frame, so a script that ends at once costs no
            // frame. The limit must exceed what a script needs: with a limit of 10, a wait of ten
            // frames would stop at the tenth without the advance that finishes it, and give -1.
            if (runner.finished()) break;
            tb.engine.frame(tb.frame_time);
        }
        o.status = runner.finished() ? runner.exit_status() : -1;
        o.error = runner.error();
        o.frames = tb.engine.frame_count() - start;
        o.out = out.str();
        return o;
    }

    // A tenth of a second a frame: a wait of 1 takes 10 frames.
    TestBackend tb{0.1f};
    int clicks = 0;
    DragRecorder* recorder = nullptr;
    PressRecorder* wheel_recorder = nullptr;
    std::vector<std::string> shots;
    std::string shot_error;
};

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST_F(ScriptRunnerTest, TapPressesTheNodeLikeAUser) {
    // The label changes inside the button's click, so the second line holds only if the click came
    // before it was checked.
    Outcome o = run("tap Test/Btn\nexpect-text Test/Label pulsado\n");
    EXPECT_EQ(o.status, 0) << o.error;
    EXPECT_EQ(clicks, 1);
    // The press and release reach the engine in one frame, then the script goes on.
    EXPECT_EQ(o.frames, 1);
}

TEST_F(ScriptRunnerTest, AQuotedPathMayHoldSpaces) {
    Outcome o = run("tap \"Test/Acerca de\"\nwait-for \"Test/Acerca de\" 1\n");
    EXPECT_EQ(o.status, 0) << o.error;
    EXPECT_EQ(clicks, 10);
    // The missing quote is found on loading, so nothing is pressed.
    EXPECT_EQ(run("tap \"Test/Acerca de\n").error, "script line 1: the quoted string is not closed");
}

TEST_F(ScriptRunnerTest, TapRefusesNodesAUserCouldNotPress) {
    struct Case {
        const char* path;
        const char* found;
    } cases[] = {
        {"Test/Nope", "found none"},
        {"Test/Hidden", "found it inactive"},
        {"Test/Locked", "found it not interactable"},
        {"Test/Panel/Inner", "found it not interactable"},
        {"Test/Covered", "found it covered by Test/Modal"},
        {"Test/Label", "found nothing that takes them there"},
    };
    for (const Case& c : cases) {
        Outcome o = run(std::string("\n# skipped\ntap ") + c.path + "\n");
        EXPECT_EQ(o.status, 1) << c.path;
        EXPECT_TRUE(o.error.starts_with("script line 3: expected ")) << o.error;
        EXPECT_TRUE(contains(o.error, c.found)) << o.error;
    }
    // Covered's button would have counted a click; the refusal must come before any press.
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScriptRunnerTest, TextScreenAndPreferenceExpectations) {
    tb.preferences.set_int("nivel", 3);
    tb.preferences.set_string("nombre", "Ana");
    // Texts are compared whole, so part of one is not enough. In preferences the quotes set the
    // type: 3 is an integer and "3" a string, and they do not match. Errors show texts with their
    // escapes written out again.
    struct Case {
        const char* line;
        const char* error;  // nullptr: holds
    } cases[] = {
        {R"(expect-text Test/Label "hola \"mundo\"\nadiós")", nullptr},
        {"expect-text Test/Btn/Caption Ir", nullptr},
        {"expect-text Test/Label hola", "expected text \"hola\" at Test/Label, found \"hola \\\"mundo\\\"\\nadiós\""},
        {"expect-text Test/Btn x", "expected a text at Test/Btn, found a node without one"},
        {"expect-screen Test", nullptr},
        {"expect-screen MainMenu", "expected screen MainMenu, found Test"},
        {"expect-pref nivel 3", nullptr},
        {R"(expect-pref nombre "Ana")", nullptr},
        {"expect-pref nivel 4", "expected preference nivel = 4, found 3"},
        {R"(expect-pref nivel "3")", "expected preference nivel = \"3\", found 3"},
        {"expect-pref nombre 0", "expected preference nombre = 0, found \"Ana\""},
        {"expect-pref nadie 0", "expected preference nadie = 0, found no value"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.line);
        if (!c.error) {
            EXPECT_EQ(o.status, 0) << c.line << ": " << o.error;
        } else {
            EXPECT_EQ(o.status, 1) << c.line;
            EXPECT_EQ(o.error, std::string("script line 1: ") + c.error);
        }
    }
}

TEST_F(ScriptRunnerTest, SetPrefWritesAndSaves) {
    // The script receives a backslash and an n, which its quoted string turns into a real line
    // break.
    Outcome o = run("set-pref plumas 12\nset-pref saludo \"hola\\nmundo\"\nexpect-pref plumas 12\n");
    EXPECT_EQ(o.status, 0) << o.error;
    EXPECT_EQ(tb.preferences.get_int("plumas", 0), 12);
    EXPECT_EQ(tb.preferences.get_string("saludo", ""), "hola\nmundo");
    // One save for each set-pref; the expectation adds none.
    EXPECT_EQ(tb.preferences.saves, 2);
}

TEST_F(ScriptRunnerTest, WaitRunsExactlyTheFramesItsTimeNeeds) {
    // The frames are the time divided by the frame's length, rounded up: 0.25 / 0.1 gives 3 and
    // 0.1 / 0.016 = 6.25 gives 7. Rounding errors must not add a frame: 120 steps of 1/60 are 2
    // seconds, not 121.
    struct Case {
        float dt;
        const char* script;
        long frames;
    } cases[] = {
        {0.1f, "wait 1", 10},
        {0.1f, "wait 0.25", 3},
        {0.1f, "wait 0", 0},
        {0.016f, "wait 0.1", 7},
        {0.1f, "wait 0.5\nwait 0.5", 10},
        {1.0f / 60, "wait 2", 120},
    };
    for (const Case& c : cases) {
        tb.set_frame_time(c.dt);
        EXPECT_EQ(run(c.script).frames, c.frames) << c.script << " at " << c.dt;
    }
}

TEST_F(ScriptRunnerTest, WaitForWaitsUntilShownOrFails) {
    // The wait after quit would add 50 frames, so the count below also shows that quit ends the
    // script.
    Outcome shown = run("wait-for Test/Late 1\nquit\nwait 5\n");
    EXPECT_EQ(shown.status, 0) << shown.error;
    // Shown by the third update; the fixture's first frame ran one.
    EXPECT_EQ(shown.frames, 2);

    Outcome never = run("# nothing shows it\nwait-for Test/Hidden 0.5\n");
    EXPECT_EQ(never.status, 1);
    EXPECT_EQ(never.error, "script line 2: expected Test/Hidden to show within 0.5 s, found it inactive");
    // The time limit is spent in full before failing: 0.5 s at 0.1 s a frame.
    EXPECT_EQ(never.frames, 5);
}

TEST_F(ScriptRunnerTest, DragMovesThePointerOverTheFrames) {
    Outcome o = run("drag Test/Pad 120 -30 0.4\n");
    ASSERT_EQ(o.status, 0) << o.error;
    EXPECT_EQ(recorder->begins, 1);
    EXPECT_EQ(recorder->ends, 1);
    // Four frames move the pointer; the bound lets one of them go to starting the drag.
    EXPECT_GE(recorder->drags, 3);
    Node* pad = tb.engine.find("Test/Pad");
    Vec2 start = tb.engine.canvas_to_pixel(pad->canvas_position());
    EXPECT_NEAR(recorder->last.x, start.x + 120, 0.01);
    // The script's distances are pixels with y downwards, so -30 ends higher on the screen.
    EXPECT_NEAR(recorder->last.y, start.y - 30, 0.01);
    // The press, four frames of movement, the release seen by the last one.
    EXPECT_EQ(o.frames, 5);
}

TEST_F(ScriptRunnerTest, CircleGoesRoundTheCentreAndReleasesWhereItStarted) {
    Node* wheel = tb.engine.find("Test/Wheel");
    const Vec2 c = tb.engine.canvas_to_pixel(wheel->canvas_position());
    Outcome o = run("circle Test/Wheel 100 1 0.4\n");
    ASSERT_EQ(o.status, 0) << o.error;
    EXPECT_EQ(wheel_recorder->downs, 1);
    EXPECT_EQ(wheel_recorder->ups, 1);
    // The press frame, then a quarter turn a frame, counter-clockwise on
    // screen (pixels grow downwards); the release comes after the full turn.
    const Vec2 want[] = {{c.x + 100, c.y}, {c.x, c.y - 100}, {c.x - 100, c.y}, {c.x, c.y + 100}};
    // Stops here on another count, since the loop below indexes four positions.
    ASSERT_EQ(wheel_recorder->seen.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(wheel_recorder->seen[i].x, want[i].x, 0.01) << i;
        EXPECT_NEAR(wheel_recorder->seen[i].y, want[i].y, 0.01) << i;
    }
    // The frame of the release left no sample, so the end of the turn is read from the engine.
    EXPECT_NEAR(tb.engine.pointer_position().x, c.x + 100, 0.01);
    EXPECT_NEAR(tb.engine.pointer_position().y, c.y, 0.01);
    EXPECT_FALSE(tb.engine.pointer_held());

    // Negative turns go the other way.
    wheel_recorder->seen.clear();
    ASSERT_EQ(run("circle Test/Wheel 100 -1 0.4\n").status, 0);
    ASSERT_GE(wheel_recorder->seen.size(), 2u);
    // The second sample is a quarter turn in: below the centre this time, where the positive turn
    // was above it.
    EXPECT_NEAR(wheel_recorder->seen[1].y, c.y + 100, 0.01);
}

TEST_F(ScriptRunnerTest, CircleFailsWhenItsStartIsOffTheNode) {
    // The wheel is 300 px wide at this size, so 200 px out is beside it.
    Outcome o = run("circle Test/Wheel 200 1 0.4\n");
    // The start falls at pixel (390, 660). The wheel ends at x = 340 and Locked begins at y = 685,
    // so no control lies there. Moving either node could change the message.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.error, "script line 1: expected Test/Wheel to take presses 200 px right of its centre, found nothing "
                       "that takes them there");
    EXPECT_EQ(wheel_recorder->downs, 0);
}

TEST_F(ScriptRunnerTest, WheelTurnsTheMouseWheelOverTheNode) {
    Outcome o = run("wheel Test/Pad -3\nwheel Test/Pad 1.5\n");
    ASSERT_EQ(o.status, 0) << o.error;
    // Both turns and their sum are exact in a float, so plain equality holds.
    EXPECT_EQ(recorder->notches, -1.5f);
    Vec2 centre = tb.engine.canvas_to_pixel(tb.engine.find("Test/Pad")->canvas_position());
    EXPECT_NEAR(recorder->last.x, centre.x, 0.01);
    EXPECT_NEAR(recorder->last.y, centre.y, 0.01);
    // Over a node that something covers, it fails like a tap.
    EXPECT_EQ(run("wheel Test/Covered 1\n").status, 1);
}

TEST_F(ScriptRunnerTest, DumpListsPathsStatesRectanglesAndTexts) {
    Outcome o = run("dump");
    // Rectangles in pixels from the top-left corner: the button's centre
    // stands 600 units above the middle of a 1080 x 1920 screen.
    EXPECT_TRUE(contains(o.out, "Test active @0,0 1080x1920\n")) << o.out;
    EXPECT_TRUE(contains(o.out, "Test/Btn active @340,285 400x150\n")) << o.out;
    // A node given no rectangle measures 100 x 100 about its parent's centre: Caption around (540,
    // 360), like its button, and Label around (540, 960), the middle of the screen.
    EXPECT_TRUE(contains(o.out, "Test/Btn/Caption active @490,310 100x100 \"Ir\"\n")) << o.out;
    EXPECT_TRUE(contains(o.out, "Test/Label active @490,910 100x100 \"hola \\\"mundo\\\"\\nadiós\"\n")) << o.out;
    EXPECT_TRUE(contains(o.out, "Test/Hidden inactive @490,910 100x100\n")) << o.out;

    // On a smaller screen the same button shrinks with the canvas, and a
    // turned node reports the bounds of its corners.
    tb.engine.set_screen_size(540, 960);
    tb.engine.find("Test/Locked")->rect.rotation.z = 90;
    o = run("dump");
    // At half scale the centre is (270, 180) and the size 200 x 75, so the top is 142.5, printed
    // as 143.
    EXPECT_TRUE(contains(o.out, "Test/Btn active @170,143 200x75\n")) << o.out;
    // Centred at (270, 380), the 200 x 75 box stands upright after the quarter turn: its left edge
    // is 270 - 37.5 = 232.5, printed as 233, and its top 380 - 100 = 280.
    EXPECT_TRUE(contains(o.out, "Test/Locked active @233,280 75x200\n")) << o.out;
}

TEST_F(ScriptRunnerTest, ScreenshotReportsWhyItFailed) {
    EXPECT_EQ(run("screenshot a.png").status, 0);
    // The fixture's callback reads this when it is called, so it affects the runs from here on.
    shot_error = "disk full";
    Outcome o = run("wait 0\nscreenshot b.png");
    EXPECT_EQ(o.error, "script line 2: expected to save b.png, found: disk full");
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(ScriptRunnerTest, PauseAndResumeReachEveryComponentKeptOnesToo) {
    // Created outside the screen and kept across loads, unlike the recorder on Test, so the two
    // cover both places a component can live.
    Node* kept = tb.engine.create_object("Kept");
    tb.engine.keep_across_loads(kept);
    auto& k = kept->add<PauseRecorder>();
    auto& s = tb.engine.find("Test")->add<PauseRecorder>();
    Outcome o = run("pause\npause\nresume\n");
    EXPECT_EQ(o.status, 0) << o.error;
    // A second pause is delivered again and not merged with the first.
    EXPECT_EQ(k.seen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(s.seen, k.seen);
}

TEST_F(ScriptRunnerTest, KeysGoThroughTheEngine) {
    // No control of the fixture has a shortcut, so without this the back key would click nothing.
    tb.engine.find("Test/Btn")->get<Button>()->shortcuts = {Key::Back};
    Outcome o = run("key back\nkey tab\nkey return\n");
    EXPECT_EQ(o.status, 0) << o.error;
    // Back clicks the back control; Tab then focuses the first control, the same button.
    EXPECT_EQ(clicks, 2);

    EXPECT_EQ(run("key escape").error, "script line 1: unknown key 'escape'; keys: back, tab, shift-tab, return, space, "
                                       "play-pause, stop, left, right");
}

// A scripted run draws the same random numbers every time; `seed` picks
// another sequence, as repeatable.
TEST_F(ScriptRunnerTest, AScriptSeedsTheEnginesRandomSource) {
    auto primeras = [this](const std::string& script) {
        // An unpredictable seed before each run: two runs can agree only if the script itself
        // seeds the engine.
        tb.engine.seed_random(std::random_device{}());
        EXPECT_EQ(run(script).status, 0) << script;
        std::vector<std::uint32_t> r;
        // Drawn after the script has ended, so draws made during its frames would shift these too,
        // equally in both runs.
        for (int i = 0; i < 4; ++i) r.push_back(tb.engine.random()());
        return r;
    };
    EXPECT_EQ(primeras("wait 0.1\n"), primeras("wait 0.1\n"));
    EXPECT_EQ(primeras("seed 7\n"), primeras("seed 7\n"));
    EXPECT_NE(primeras("seed 7\n"), primeras("seed 8\n"));
}

TEST_F(ScriptRunnerTest, QuitEndsTheScript) {
    // The tap names a node that does not exist; were it reached, the status would be 1.
    Outcome o = run("quit\ntap Test/Nope\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.frames, 0);
}

TEST(ScriptRunnerParse, BadLinesNameTheirLine) {
    // Errors come from loading alone: the bad fourth line of the second script is reported though
    // the wait before it never ran. A number too large for an integer, such as 99999999999, is
    // refused and not cut down.
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"jump 1", "script line 1: unknown command 'jump'"},
        {"wait 1\n\n   # note\nwait soon", "script line 4: expected seconds (0 or more), found 'soon'"},
        {"wait -1", "script line 1: expected seconds (0 or more), found '-1'"},
        {"wait", "script line 1: wait needs SECONDS"},
        {"tap", "script line 1: tap needs PATH"},
        {"wait-for A", "script line 1: wait-for needs SECONDS"},
        {"drag A 10", "script line 1: expected a distance in pixels, found ''"},
        {"circle A 0 1 1", "script line 1: expected a radius in pixels (more than 0), found '0'"},
        {"circle A 10 twice 1", "script line 1: expected a number of turns, found 'twice'"},
        {"circle A 10 1", "script line 1: circle needs SECONDS"},
        {"expect-text A \"open", "script line 1: the quoted string is not closed"},
        {"expect-text A \"a\\tb\"", "script line 1: unknown escape \\t in a quoted string"},
        {"expect-text A", "script line 1: expect-text needs TEXT (\"\" for an empty one)"},
        {"set-pref k abc", "script line 1: expected an integer or a \"quoted\" string, found 'abc'"},
        {"set-pref k 99999999999", "script line 1: expected an integer or a \"quoted\" string, found '99999999999'"},
        {"set-pref k \"v\" extra", "script line 1: unexpected 'extra' after set-pref"},
        {"quit now", "script line 1: unexpected 'now' after quit"},
        {"pause 2", "script line 1: unexpected '2' after pause"},
        {"wheel A", "script line 1: expected a number of notches other than 0, found ''"},
        {"wheel A 0", "script line 1: expected a number of notches other than 0, found '0'"},
        {"wheel", "script line 1: wheel needs PATH NOTCHES"},
        {"seed", "script line 1: seed needs N"},
        {"seed -1", "script line 1: expected a seed of 0 or more, found '-1'"},
        {"seed 1 2", "script line 1: unexpected '2' after seed"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        ScriptRunner r(out);
        EXPECT_FALSE(r.load(c.script)) << c.script;
        EXPECT_EQ(r.error(), c.error);
    }
    std::ostringstream out;
    ScriptRunner r(out);
    // An unreadable file has no line to blame, so its message carries the path instead of a line
    // number.
    EXPECT_FALSE(r.load_file("/nonexistent/script.txt"));
    EXPECT_EQ(r.error(), "cannot read the script /nonexistent/script.txt");
}
