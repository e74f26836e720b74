/*
 * Tests of FittingFont, which shrinks a font to the largest point size at which every text's
 * advance fits a width, so that half a point more would not fit. It never goes below a smallest
 * size and keeps properties such as bold. A font sized in pixels is returned unchanged. The last
 * test checks that ToggleButton uses this to shrink its caption and state fonts as the button
 * narrows, instead of cutting off the ends of the texts.
 */
#include "graphs/kit/text_fit.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "graphs/kit/toggle_button.h"

namespace tavrix::kit {
namespace {

// Advance of the widest text in the font, the quantity that must stay within the width.
int Widest(const QFont& font, const QStringList& texts) {
    int widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(t));
    return widest;
}

TEST(TextFit, TheLargestSizeAtWhichEveryTextFits) {
    QFont base;
    base.setPointSizeF(9);
    base.setBold(true);
    const QStringList texts = {"TonMAXspeed", "N\u00B0Rep", "SonMAXspeed"};
    const int natural = Widest(base, texts);
    for (const double share : {1.5, 1.0, 0.95, 0.9, 0.8, 0.75, 0.7, 0.6, 0.3}) {
        SCOPED_TRACE(share);
        // For example, a natural width of 100 px with share 0.75 gives 75 px, which forces a
        // smaller size.
        const int width = static_cast<int>(natural * share);
        const QFont fitted = FittingFont(base, texts, width);
        EXPECT_TRUE(fitted.bold());
        if (fitted.pointSizeF() == 6.0)
            continue;  // the smallest size, whether the texts fit or not
        EXPECT_LE(Widest(fitted, texts), width);
        if (share >= 1.0) {
            // With room to spare the font is never made larger than the base 9 points.
            EXPECT_EQ(fitted.pointSizeF(), 9);
        } else {
            // Half a point more would not fit: the size is the largest that does.
            QFont larger = fitted;
            larger.setPointSizeF(fitted.pointSizeF() + 0.5);
            EXPECT_GT(Widest(larger, texts), width);
        }
    }
}

TEST(TextFit, NeverBelowTheSmallestSize) {
    QFont base;
    base.setPointSizeF(9);
    EXPECT_EQ(FittingFont(base, {"CALCULATOR"}, 3, 6.0).pointSizeF(), 6.0);
    // A smallest size of 5 given explicitly lets the size go below 6.
    EXPECT_EQ(FittingFont(base, {"CALCULATOR"}, 3, 5.0).pointSizeF(), 5.0);
    QFont pixels;
    pixels.setPixelSize(40);
    EXPECT_EQ(FittingFont(pixels, {"CALCULATOR"}, 3).pixelSize(), 40);  // left to its owner
}

TEST(TextFit, ButtonTextsShrinkOnANarrowButtonInsteadOfLosingTheirEnds) {
    ToggleButton button;
    button.setCaption("DATA STORAGE");
    button.setOnText("RECORD");
    button.setOffText("OFF");
    button.resize(300, 90);
    const QFont roomy = button.captionFont();
    // At 300 px wide nothing needs to shrink, so the caption keeps the button's own font size.
    EXPECT_EQ(roomy.pointSizeF(), button.font().pointSizeF());
    for (const int width : {120, 100, 90}) {
        SCOPED_TRACE(width);
        button.resize(width, 90);
        EXPECT_LE(QFontMetrics(button.captionFont()).horizontalAdvance("DATA STORAGE"),
                  button.textWidth());
        EXPECT_LE(QFontMetrics(button.stateFont()).horizontalAdvance("RECORD"), button.textWidth());
        // The text area is narrower than the button itself, and both fitted texts stay inside it.
        EXPECT_LT(button.textWidth(), width);
    }
}

}  // namespace
}  // namespace tavrix::kit
