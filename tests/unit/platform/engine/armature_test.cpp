#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/armature.h"
#include "platform/engine/image.h"
#include "platform/log.h"
#include "platform/testing/test_backend.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
}
void capture_log(const std::string& line) { logged().push_back(line); }

// Data sets written by the test, falling back to the content folder.
class Texts : public Resources {
public:
    explicit Texts(Resources& content) : content_(content) {}
    // Entries in sets win over the content folder. "Figure" is therefore served from the text
    // below, while "AngelArmature", which no test puts into sets, is read from the real content.
    std::optional<std::string> load_text(const std::string& name) override {
        if (auto it = sets.find(name); it != sets.end()) return it->second;
        return content_.load_text(name);
    }
    std::string file_path(const std::string& relative) override { return content_.file_path(relative); }
    std::map<std::string, std::string> sets;

private:
    Resources& content_;
};

// A 100 x 100 canvas, so offsets and turns read directly. "a" turns about the
// centre; "b" rides on "a" 30 units above it. "sway" loops 0 -> 10 -> 0 degrees.
const char* kFigure = R"({
  "canvas": [100, 100], "default_animation": "sway",
  "parts": [
    {"name": "a", "image": "img/a.svg", "joint": [50, 50]},
    {"name": "b", "image": "img/b.svg", "joint": [50, 20], "parent": "a", "alpha": 0.8}
  ],
  "animations": [
    {"name": "sway", "duration": 1, "fade_in": 0.2,
     "tracks": [{"part": "a", "rotation": [{"t": 0, "v": 0}, {"t": 0.5, "v": 10}, {"t": 1, "v": 0}]}]},
    {"name": "once", "duration": 0.5, "fade_in": 0.4, "play_times": 1,
     "tracks": [{"part": "a", "rotation": [{"t": 0, "v": 20}, {"t": 0.5, "v": 30}]}]},
    {"name": "tilt", "duration": 1,
     "tracks": [{"part": "a", "rotation": [{"t": 0, "v": -10}]}, {"part": "b", "alpha": [{"t": 0, "v": 0.5}]}]},
    {"name": "lean", "duration": 1, "fade_in": 0.4,
     "tracks": [{"part": "a", "rotation": [{"t": 0, "v": 30}]}]}
  ]
})";

struct Heard {
    std::string type;
    std::string state;
};

class ArmatureTest : public ::testing::Test {
protected:
    ArmatureTest() {
        texts.sets["Figure"] = kFigure;
        services().resources = &texts;
        logged().clear();
        set_log_sink(capture_log);
    }
    ~ArmatureTest() override { set_log_sink(nullptr); }

    // One armature of w x h units on a fresh screen, after its first frame.
    Armature& show(const std::string& resource, float w = 100, float h = 100) {
        // The builder runs when the screen loads, inside the step below, so it copies its values.
        // Each call replaces screen "S", and a reference returned by an earlier show() dies with
        // it.
        tb.engine.register_screen("S", [=](Node& root) {
            Node* n = root.add_child("Figure");
            n->rect = Rect::centered(0, 0, w, h);
            n->add<Armature>().resource = resource;
        });
        tb.engine.load_screen("S");
        tb.step();
        Armature& a = *tb.engine.find("S/Figure")->get<Armature>();
        // Attached after the first frame, so a completion during that frame would go unrecorded.
        // heard is not emptied here and collects over several show() calls in one test.
        a.add_event_listener(Armature::kComplete, [this](const std::string& type, const AnimationEvent& e) {
            heard.push_back({type, e.state_name});
        });
        return a;
    }
    float turn(Armature& a, const char* part) { return a.part(part)->rect.rotation.z; }

    // Must stay above texts, whose initializer takes a reference to tb.resources. A frame lasts
    // 0.1 s unless a test changes it, so tb.step(5) is half a second.
    TestBackend tb{0.1f};
    Texts texts{tb.resources};
    std::vector<Heard> heard;
};

TEST_F(ArmatureTest, StartsInItsDefaultAnimationAndSwitchesAtOnceWithNoFade) {
    Armature& a = show("Figure");
    ASSERT_EQ(a.states().size(), 1u);
    EXPECT_EQ(a.states().front().name, "sway");
    EXPECT_TRUE(a.animating());

    ASSERT_TRUE(a.fade_in("tilt", 0, 0));
    ASSERT_EQ(a.states().size(), 1u);
    EXPECT_EQ(a.states().front().name, "tilt");
    EXPECT_FLOAT_EQ(a.states().front().weight, 1.0f);
    EXPECT_FLOAT_EQ(turn(a, "a"), -10);  // before any frame passes

    // An unknown name is logged and changes nothing.
    EXPECT_EQ(a.fade_in("nope", 0, 0), nullptr);
    EXPECT_EQ(a.states().size(), 1u);
    EXPECT_NE(logged().back().find("nope"), std::string::npos);
}

TEST_F(ArmatureTest, FinitePlayCountCompletesOnceWithTheStatesNameAndStops) {
    Armature& a = show("Figure");
    // The play count given here replaces the 1 in the data, so completion is due after 2 * 0.5 s =
    // 1 s.
    a.fade_in("once", 0, 2);
    tb.step(9);  // 0.9 s of two 0.5 s plays
    EXPECT_TRUE(heard.empty());
    tb.step(2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, "complete");
    EXPECT_EQ(heard[0].state, "once");

    tb.step(20);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_FALSE(a.animating());
    EXPECT_TRUE(a.state("once")->complete);
    EXPECT_NEAR(turn(a, "a"), 30, 1e-4);  // holds its last frame
}

TEST_F(ArmatureTest, PlayCountZeroLoopsForEverWithoutCompleting) {
    Armature& a = show("Figure");
    a.fade_in("once", 0, 0);
    tb.step(2);
    float early = turn(a, "a");
    tb.step(100);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(a.animating());
    EXPECT_NEAR(turn(a, "a"), early, 0.05);  // 10.2 s is 0.2 s into a play again
}

TEST_F(ArmatureTest, StartingAgainWhilePlayingRestartsThePlay) {
    Armature& a = show("Figure");
    a.fade_in("once", 0, 1);
    tb.step(3);
    a.fade_in("once", 0, 1);
    tb.step(3);  // 0.6 s after the first start, 0.3 s into the new play
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(a.states().size(), 1u);
    tb.step(3);
    EXPECT_EQ(heard.size(), 1u);
}

struct OtherState {
    int layer;
    const char* group;
    bool faded;
};

TEST_F(ArmatureTest, FadingInFadesOutOnlyTheSameLayerAndGroup) {
    for (const OtherState& c : {OtherState{0, "", true}, OtherState{1, "", false}, OtherState{0, "g", false}}) {
        SCOPED_TRACE(std::to_string(c.layer) + "/" + c.group);
        Armature& a = show("Figure");
        a.fade_in("tilt", 0, 0, c.layer, c.group);
        a.fade_in("lean", 0.4f, 0, 0, "");
        tb.step(2);
        ASSERT_TRUE(a.state("tilt"));
        // Two frames are 0.2 s, half of lean's 0.4 s fade, so lean stands at 0.5. tilt drops to
        // 0.5 only when it shares layer 0 and the empty group; otherwise it keeps its full weight.
        EXPECT_NEAR(a.state("tilt")->weight, c.faded ? 0.5f : 1.0f, 1e-4);
        EXPECT_NEAR(a.state("lean")->weight, 0.5f, 1e-4);
        tb.step(3);
        EXPECT_EQ(a.state("tilt") == nullptr, c.faded);
        // In the first case tilt replaced the default at once. In the other two lean faded it out
        // over 0.4 s, and 0.5 s have passed by now.
        EXPECT_FALSE(a.state("sway"));  // the default, on layer 0 with no group
    }
}

struct FadeCase {
    float asked;
    float weight_after_a_frame;
};

TEST_F(ArmatureTest, MinusOneTakesTheAnimationsOwnFadeTime) {
    // After one frame of 0.1 s the weight is 0.1 divided by the fade time. The data gives "once"
    // 0.4 s, hence 0.25 for -1; asking for 0.2 s gives 0.5, and 0 is at full weight already.
    for (const FadeCase& c : {FadeCase{-1, 0.25f}, FadeCase{0.2f, 0.5f}, FadeCase{0, 1}}) {
        SCOPED_TRACE(c.asked);
        Armature& a = show("Figure");
        a.fade_in("once", c.asked, 1);
        tb.step();
        EXPECT_NEAR(a.state("once")->weight, c.weight_after_a_frame, 1e-4);
        // The outgoing state holds the complement of the new weight. With no fade it has been
        // removed altogether, which counts as 0.
        float old = a.state("sway") ? a.state("sway")->weight : 0.0f;
        EXPECT_NEAR(old, 1 - c.weight_after_a_frame, 1e-4);
    }
}

TEST_F(ArmatureTest, KeysAreHitAtTheirTimesAndEasedBetween) {
    // At this frame time the keys at 0, 0.5 and 1 s fall exactly on frames 0, 10 and 20. The loop
    // below reads the angle before stepping, so at[0] is the pose before any time has passed.
    tb.set_frame_time(0.05f);
    Armature& a = show("Figure");
    a.fade_in("sway", 0, 0);
    std::map<int, float> at;  // frames of 0.05 s -> degrees
    for (int f = 0; f <= 20; ++f) {
        at[f] = turn(a, "a");
        tb.step();
    }
    EXPECT_NEAR(at[0], 0, 1e-3);
    EXPECT_NEAR(at[10], 10, 1e-3);
    EXPECT_NEAR(at[20], 0, 1e-3);
    EXPECT_NEAR(at[5], 5, 1e-3);
    // Slow out of a key and slow into the next, symmetric about the middle.
    EXPECT_GT(at[2], 0);
    EXPECT_LT(at[2], 1.5);  // a straight line would be at 2
    EXPECT_NEAR(at[2] + at[8], 10, 1e-3);
}

TEST_F(ArmatureTest, FadesBlendByWeightAndHigherLayersCoverOnlyWhatTheyKey) {
    Armature& a = show("Figure");
    a.fade_in("tilt", 0, 0);
    a.fade_in("lean", 0.4f, 0);
    tb.step(2);
    EXPECT_NEAR(turn(a, "a"), 10, 1e-3);  // halfway from -10 to 30
    tb.step(3);
    EXPECT_NEAR(turn(a, "a"), 30, 1e-3);

    // Starting with no fade clears lean from layer 0 at once. lean then goes to layer 1, where it
    // keys only the turn of "a", so tilt below it still decides the alpha of "b".
    a.fade_in("tilt", 0, 0);
    a.fade_in("lean", 0, 0, 1);
    EXPECT_NEAR(turn(a, "a"), 30, 1e-3);
    EXPECT_NEAR(a.part("b")->get<Image>()->color.a, 0.4f, 1e-4);  // tilt's 0.5 of the rest 0.8
}

TEST_F(ArmatureTest, APartRidesOnItsParent) {
    // Twice the size of the 100 x 100 canvas, so one canvas unit is two layout units and the test
    // also covers scaling of the joints.
    Armature& a = show("Figure", 200, 200);
    a.fade_in("lean", 0, 0);
    // b's joint, 30 canvas units (60 layout units) above a's, turned 30 degrees with it.
    Vec2 pa = a.part("a")->canvas_position(), pb = a.part("b")->canvas_position();
    EXPECT_NEAR(pb.x - pa.x, -60 * std::sin(30 * 3.14159265f / 180), 1e-3);
    EXPECT_NEAR(pb.y - pa.y, 60 * std::cos(30 * 3.14159265f / 180), 1e-3);
    EXPECT_FLOAT_EQ(turn(a, "b"), 0);  // it follows the joint, not the turn
}

struct Broken {
    const char* name;
    std::optional<std::string> text;
    std::size_t parts;
};

TEST_F(ArmatureTest, BrokenOrMissingDataLogsAndRests) {
    // "Missing" is in neither source. In "BadAnimations" the part "b" has no image and is not
    // kept, which leaves one part; "idle" has a negative duration, so no state starts even though
    // it is the default.
    const Broken cases[] = {
        {"Missing", std::nullopt, 0},
        {"NotJson", "{\"parts\": [", 0},
        {"BadAnimations", R"({"default_animation": "idle",
           "parts": [{"name": "a", "image": "img/a.svg", "joint": [300, 400], "rotation": 5, "alpha": 0.5},
                     {"name": "b", "joint": [1, 1]}],
           "animations": [{"name": "idle", "duration": -1},
                          {"name": "odd", "duration": 1, "tracks": [{"part": "ghost", "alpha": []}]}]})",
         1},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) texts.sets[c.name] = *c.text;
        logged().clear();
        Armature& a = show(c.name);
        tb.step(5);
        EXPECT_FALSE(logged().empty());
        // Each message has to name the data set, so a reader of the log can tell which one is at
        // fault.
        for (const auto& line : logged()) EXPECT_NE(line.find(c.name), std::string::npos) << line;
        EXPECT_EQ(a.data().parts.size(), c.parts);
        EXPECT_TRUE(a.states().empty());
        EXPECT_FALSE(a.animating());
        EXPECT_EQ(a.fade_in("idle", 0, 0), nullptr);
        // Null in the first two cases, which have no parts. In the third the part still takes its
        // rest pose, turn 5 and alpha 0.5, although no animation plays.
        if (Node* p = a.part("a")) {
            EXPECT_FLOAT_EQ(p->rect.rotation.z, 5);
            EXPECT_FLOAT_EQ(p->get<Image>()->color.a, 0.5f);
        }
    }
}

// ---- the angel of the main menu --------------------------------------------

TEST_F(ArmatureTest, AngelBreathesUntilTappedThenLooksUpOnceAndReturnsToIdle) {
    Armature& a = show("AngelArmature", 900, 1200);
    std::vector<std::string> order;
    for (const auto& n : a.node().children()) {
        order.push_back(n->name());
        EXPECT_FALSE(tb.resources.file_path(n->get<Image>()->sprite.resource).empty()) << n->name();
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ala_izq", "ala_der", "cuerpo", "cabeza", "halo"}));
    ASSERT_TRUE(a.state("idle"));
    EXPECT_EQ(a.state("idle")->play_times, 0);
    tb.step(100);
    EXPECT_TRUE(heard.empty());

    // As the main menu does: back to idle, with its own fade, when look-up is over.
    a.add_event_listener(Armature::kComplete, [&a](const std::string&, const AnimationEvent& e) {
        if (e.state_name == "look-up") a.fade_in("idle", -1, 0);
    });
    a.fade_in("look-up", 0, 1);
    int frames = 0;
    // The limit of 30 frames ends the test with a failure instead of a hang if the animation never
    // completes. At 0.1 s a frame, the range checked below is about 1.2 to 1.6 s.
    while (heard.empty() && frames < 30) {
        tb.step();
        ++frames;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, "look-up");
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 16);
    ASSERT_TRUE(a.state("idle"));
    EXPECT_LT(a.state("idle")->weight, 1.0f);  // fading in over its default time
    // One more second is enough for idle to finish fading in and for look-up to be dropped. heard
    // stays at one entry because idle loops and never completes.
    tb.step(10);
    EXPECT_EQ(a.states().size(), 1u);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ArmatureTest, AngelPiecesStayJoinedThroughBothAnimations) {
    Armature& a = show("AngelArmature", 900, 1200);
    const ArmatureData& d = a.data();
    Vec2 size = a.node().size();
    float units = size.x / d.canvas.x;  // layout units per drawing unit
    for (const char* anim : {"idle", "look-up"}) {
        a.fade_in(anim, 0, 1);
        // The step sits in the loop header, so frame 0 checks the pose right after fade_in, before
        // any time passes. Forty frames cover 4 s of each animation.
        for (int f = 0; f < 40; ++f, tb.step()) {
            for (std::size_t i = 0; i < d.parts.size(); ++i) {
                if (d.parts[i].parent < 0) continue;
                Node* child = a.part(d.parts[i].name);
                Node* parent = a.part(d.parts[d.parts[i].parent].name);
                // Where the parent's picture has the child's joint, and where the child turns:
                // a piece may lift a little off its joint, never come apart.
                Vec2 rel{(child->rect.pivot.x - parent->rect.pivot.x) * size.x,
                         (child->rect.pivot.y - parent->rect.pivot.y) * size.y};
                // Pivots are fractions of the figure's size, so their difference times that size
                // is the child's joint as seen from the parent's pivot. The parent's transform
                // then carries it to where the parent's picture shows it.
                Vec2 on_parent = parent->local_to_canvas().apply(rel);
                Vec2 joint = child->canvas_position();
                // Divided by units, the gap is in drawing units, so the limit of 12 does not
                // depend on the size the figure is shown at.
                float gap = std::hypot(joint.x - on_parent.x, joint.y - on_parent.y) / units;
                EXPECT_LE(gap, 12) << anim << " " << d.parts[i].name << " frame " << f;
            }
        }
    }
}

// The corners of every part's picture on screen, in pixels.
std::vector<Vec2> corners(const Armature& a, float pixels_per_unit) {
    std::vector<Vec2> out;
    for (const ArmaturePart& p : a.data().parts) {
        const Node* n = a.part(p.name);
        Vec2 s = n->size(), pv = n->rect.pivot;
        for (Vec2 c : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
            Vec2 q = n->local_to_canvas().apply({(c.x - pv.x) * s.x, (c.y - pv.y) * s.y});
            out.push_back({q.x * pixels_per_unit, q.y * pixels_per_unit});
        }
    }
    return out;
}

TEST_F(ArmatureTest, AsksForAsManyFramesAsItsPartsNeedToMoveAPixelAFrame) {
    // The main menu's angel on a tall phone, and twice as big.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        tb.engine.set_screen_size(1080, 2340);
        Armature& a = show("AngelArmature", 660 * scale, 880 * scale);
        const float ppu = tb.engine.canvas_scale();
        tb.set_frame_time(1 / 60.0f);
        tb.step(30);  // its fade-in is over
        ASSERT_EQ(a.states().size(), 1u);
        float fewest = 1e9f, most = 0;
        // Over a whole breath: each wait it asks for moves no corner by
        // much more than a pixel, and a slow float asks for far fewer
        // frames than the display gives.
        for (float t = 0; t < 3.6f;) {
            const float rate = a.frame_rate();
            ASSERT_GT(rate, 0);
            fewest = std::min(fewest, rate), most = std::max(most, rate);
            std::vector<Vec2> before = corners(a, ppu);
            float alpha = a.part("halo")->get<Image>()->color.a;
            tb.set_frame_time(1 / rate);
            tb.step();
            t += 1 / rate;
            std::vector<Vec2> after = corners(a, ppu);
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_LE(std::hypot(after[i].x - before[i].x, after[i].y - before[i].y), 1.2f) << "at " << t;
            EXPECT_LE(std::abs(a.part("halo")->get<Image>()->color.a - alpha), 1.2f / 64) << "at " << t;
        }
        EXPECT_LE(fewest, 8);
        EXPECT_LE(most, 30 * scale);
        tb.set_frame_time(0.1f);
    }
}

TEST_F(ArmatureTest, AFadeAsksForEveryFrameAndAFigureAtRestForNone) {
    Armature& a = show("Figure");
    a.fade_in("lean");  // 0.4 s
    EXPECT_EQ(a.frame_rate(), 0);  // every frame the display gives
    tb.step(5);
    // Fully in: "lean" holds one pose, so nothing moves.
    EXPECT_EQ(a.states().size(), 1u);
    EXPECT_GT(a.frame_rate(), 0);
    EXPECT_LE(a.frame_rate(), 4);
}

}  // namespace
