// Screen drawing on the overlay: an inverted frame or rectangle shows, and drawn again it
// leaves the screen as it was.
#include <gtest/gtest.h>

#include "graphics/qaVclutils.h"
#include "tests/support/ControlsFixture.h"

namespace {

class ScreenTest : public ControlsTest {};

TEST_F(ScreenTest, InvertedFramesAndRectanglesGoWhenDrawnTwice) {
    EXPECT_FALSE(ScreenOverlayShowing());
    DrawInvertFrame(Rect(20, 30, 120, 90), 3);
    EXPECT_TRUE(ScreenOverlayShowing());
    {
        // The first ring's corner pixel is inverted, a pixel inside the three rings is not.
        TScreenCanvas probe;
        EXPECT_NE(probe.Pixels(20, 30), probe.Pixels(60, 60));
        TScreenCanvas moved;
        moved.SetOrigin(20, 30);
        EXPECT_EQ(moved.Pixels(0, 0), probe.Pixels(20, 30));
    }
    DrawInvertFrame(Rect(20, 30, 120, 90), 3);
    EXPECT_FALSE(ScreenOverlayShowing());

    PaintInverseRect({50, 50}, {10, 10});  // corners in any order
    EXPECT_TRUE(ScreenOverlayShowing());
    PaintInverseRect({10, 10}, {50, 50});
    EXPECT_FALSE(ScreenOverlayShowing());
}

}  // namespace
