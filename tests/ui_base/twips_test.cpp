/*
 * Checks TwipsScale at 96 and 144 dpi, where 15 and 10 twips make one pixel (1440 twips an inch).
 * It also checks that rectangles laid side by side share their pixel edge after rounding.
 */
#include "ui_base/twips.h"

#include <gtest/gtest.h>

namespace tavrix {
namespace {

TEST(Twips, FifteenToAPixelAt96DpiAndScaledByTheScreensDpi) {
    const TwipsScale at96(96);
    EXPECT_EQ(at96.ToPixels(15.0), 1);
    EXPECT_EQ(at96.ToPixels(1440.0), 96);
    EXPECT_DOUBLE_EQ(at96.ToTwips(100), 1500.0);
    const TwipsScale at144(144);
    EXPECT_EQ(at144.ToPixels(1440.0), 144);
    EXPECT_EQ(at144.ToPixels(10.0), 1);
    EXPECT_DOUBLE_EQ(at144.ToTwips(144), 1440.0);
}

TEST(Twips, RectanglesLaidEdgeToEdgeStayEdgeToEdge) {
    const TwipsScale scale(96);
    // 0..1666.7 and 1666.7..3333.3 twips: 111.1 and 222.2 pixels.
    const QRect left = scale.ToPixels(0, 0, 5000.0 / 3, 300);
    const QRect right = scale.ToPixels(5000.0 / 3, 0, 5000.0 / 3, 300);
    EXPECT_EQ(left.x() + left.width(), right.x());
    EXPECT_EQ(left, QRect(0, 0, 111, 20));
    EXPECT_EQ(right, QRect(111, 0, 111, 20));
    // x=30 and height 15 give 2 and 1 pixels; the negative width comes out as 0.
    EXPECT_EQ(scale.ToPixels(30, 30, -100, 15), QRect(2, 2, 0, 1));
}

}  // namespace
}  // namespace tavrix
