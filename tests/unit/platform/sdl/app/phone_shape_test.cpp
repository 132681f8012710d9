#include "platform/sdl/app/phone_shape.h"

#include <gtest/gtest.h>

#include "platform/testing/test_backend.h"

using platform::phone_viewport;
using platform::PixelRect;

namespace {

TEST(PhoneShape, AWindowOfAnotherShapeShowsAPhoneCentredInIt) {
    struct Case {
        int w, h;
        PixelRect v;
    } cases[] = {
        // Phones themselves fill the window, from 9:16 to 9:21.
        {540, 960, {0, 0, 540, 960}},
        {1080, 2340, {0, 0, 1080, 2340}},
        {900, 2100, {0, 0, 900, 2100}},
        // Wider: as tall as the window, 9:16, in the middle.
        {1200, 675, {410, 0, 380, 675}},
        {1920, 1080, {656, 0, 608, 1080}},
        {1000, 1000, {218, 0, 563, 1000}},
        // Taller than any phone: as wide as the window, 9:21.
        {360, 1200, {0, 180, 360, 840}},
        {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PixelRect v = phone_viewport(c.w, c.h);
        EXPECT_EQ(v, c.v) << c.w << "x" << c.h << " gave " << v.x << "," << v.y << " " << v.w << "x" << v.h;
    }
}

// The smallest window, 360 × 640, is all screen, and the smallest text of
// the screens (34 layout units) comes out at 11 pixels or more there.
TEST(PhoneShape, TheMinimumWindowIsAPhoneWhoseSmallestTextStaysReadable) {
    EXPECT_EQ(phone_viewport(360, 640), (PixelRect{0, 0, 360, 640}));
    platform::testing::TestBackend tb;
    tb.engine.set_screen_size(360, 640);
    EXPECT_GE(34 * tb.engine.canvas_scale(), 11.0f);
}

}  // namespace
