/*
 * Feeds DamageTracker successive lists of drawn operations and checks which rectangles it asks to
 * repaint. Each advance() compares the list with the one from the call before and then remembers
 * it, so the order of calls matters. The fixture hands over a base scene first, and each test
 * alters that scene and looks at the difference.
 */
#include "platform/sdl/render/damage_tracker.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using platform::DamageTracker;

namespace {

constexpr int kW = 1000, kH = 2000;

using Caja = std::array<int, 4>;
// SDL_Rect has no equality operator; arrays of four ints can be compared and printed by the test
// library.
std::vector<Caja> Cajas(const std::vector<SDL_Rect>& areas) {
    std::vector<Caja> out;
    for (const SDL_Rect& r : areas) out.push_back({r.x, r.y, r.w, r.h});
    return out;
}

DamageTracker::Drawn Op(std::uint64_t hash, SDL_Rect bounds, bool whole = false) { return {hash, bounds, whole}; }

class Damage : public ::testing::Test {
protected:
    // A background, a picture and a text, as the canvas shows them.
    void SetUp() override { tracker.advance(escena, kW, kH, true); }

    DamageTracker tracker;
    std::vector<DamageTracker::Drawn> escena{Op(1, {0, 0, kW, kH}), Op(2, {100, 100, 50, 50}),
                                            Op(3, {600, 1500, 80, 20})};
};

TEST_F(Damage, TheFirstFrameAndARepaintCoverTheWholeOutput) {
    DamageTracker nuevo;
    EXPECT_EQ(Cajas(nuevo.advance(escena, kW, kH, true)), (std::vector<Caja>{Caja{0, 0, kW, kH}}));
    EXPECT_EQ(Cajas(tracker.advance(escena, kW, kH, true)), (std::vector<Caja>{Caja{0, 0, kW, kH}}));
}

TEST_F(Damage, AnUnchangedFrameNeedsNothing) { EXPECT_TRUE(tracker.advance(escena, kW, kH, false).empty()); }

TEST_F(Damage, AMovedOpRepaintsWhereItWasAndWhereItIs) {
    // The old box spans x 100 to 150 and the new one 110 to 160, so their union is 60 wide.
    escena[1].bounds = {110, 100, 50, 50};
    // Close enough to be painted as one.
    EXPECT_EQ(Cajas(tracker.advance(escena, kW, kH, false)), (std::vector<Caja>{Caja{100, 100, 60, 50}}));
    escena[1].bounds = {800, 1800, 50, 50};
    std::vector<SDL_Rect> areas = tracker.advance(escena, kW, kH, false);
    ASSERT_EQ(areas.size(), 2u);
    // The areas come in a fixed order here: the new place first, then the one left behind.
    EXPECT_EQ(Cajas(areas)[0], (Caja{800, 1800, 50, 50}));
    EXPECT_EQ(Cajas(areas)[1], (Caja{110, 100, 50, 50}));
}

TEST_F(Damage, AChangedHashRepaintsItsBounds) {
    escena[2].hash = 30;
    EXPECT_EQ(Cajas(tracker.advance(escena, kW, kH, false)), (std::vector<Caja>{Caja{600, 1500, 80, 20}}));
}

TEST_F(Damage, AnOpThatCameOrWentRepaintsItsBounds) {
    auto con = escena;
    // Put in the middle, it shifts the text to a later index. The text did not change, so it must
    // not be repainted just for that.
    con.insert(con.begin() + 2, Op(9, {300, 300, 10, 10}));
    EXPECT_EQ(Cajas(tracker.advance(con, kW, kH, false)), (std::vector<Caja>{Caja{300, 300, 10, 10}}));
    EXPECT_EQ(Cajas(tracker.advance(escena, kW, kH, false)), (std::vector<Caja>{Caja{300, 300, 10, 10}}));
}

TEST_F(Damage, AnAreaGrowsToHoldAnOpPaintedWhole) {
    escena.push_back(Op(4, {0, 900, 400, 200}, true));
    // Passing true takes the longer scene in as the new starting point, so the next call sees only
    // the move.
    tracker.advance(escena, kW, kH, true);
    escena[1].bounds = {100, 950, 50, 50};  // moves onto the stretched copy
    std::vector<SDL_Rect> areas = tracker.advance(escena, kW, kH, false);
    ASSERT_EQ(areas.size(), 2u);
    // The moved box covers 50 by 50 inside the stretched op, yet the area becomes that op's full
    // bounds, since it cannot be painted in part. The place left behind touches no such op and
    // stays small.
    EXPECT_EQ(Cajas(areas)[0], (Caja{0, 900, 400, 200}));
    EXPECT_EQ(Cajas(areas)[1], (Caja{100, 100, 50, 50}));
}

TEST_F(Damage, MostOfTheScreenIsPaintedOnceAsTheBoxAroundTheChanges) {
    // A list scrolling below a still header leaves the header alone.
    escena[1].bounds = {0, kH / 4, kW, kH * 2 / 3};
    // The old box starts at y 100 and the new one ends at 500 + 1333 = 1833, which gives a height
    // of 1733. The 100 rows above stay out.
    EXPECT_EQ(Cajas(tracker.advance(escena, kW, kH, false)), (std::vector<Caja>{Caja{0, 100, kW, kH * 2 / 3 + 400}}));
}

}  // namespace
