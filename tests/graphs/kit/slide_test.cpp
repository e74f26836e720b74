/*
 * Tests of Slide, a vertical bar gauge. The fixture gives it a 0 to 2400 axis and two named value
 * pairs, then shows it at 140 by 420 so it can be grabbed to an image. The tests check that pairs
 * keep their order and refuse a bad index, and that an empty or reversed axis range is refused.
 * They also check that the bar is filled up to the value in the pointer colour, with reddish marks
 * at each pair. Values beyond the axis are kept but drawn at its ends, and only clicks while
 * interactive emit pointerValueChanged.
 */
#include "graphs/kit/slide.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "graphs/kit/kit_color.h"

using tavrix::kit::Slide;

namespace {

class SlideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        s.setCaption("Speed - Positive period");
        s.setAxisRange(0, 2400);
        s.addValuePair("MIN", 200);
        s.addValuePair("MAX", 2000);
        s.resize(140, 420);
        s.show();
    }

    // Samples the bar's middle column at the pixel row valueToPixel returns as a double, rounded
    // to the nearest row.
    QColor pixel(const QImage& image, double y) const {
        return image.pixelColor(s.barRect().center().x(), qRound(y));
    }

    Slide s;
};

TEST_F(SlideTest, ValuePairsAreKeptInOrderAndMoved) {
    ASSERT_EQ(s.valuePairCount(), 2);
    EXPECT_EQ(s.valuePair(1).name, "MIN");
    // Pairs are numbered from 1 in the order added: 1 is MIN, 2 is MAX.
    EXPECT_EQ(s.valuePair(2).value, 2000);
    s.setValuePairValue(1, 1100);
    s.setValuePairValue(2, 100);
    EXPECT_EQ(s.valuePair(1).value, 1100);
    EXPECT_EQ(s.valuePair(2).value, 100);
    // An index past the pair count throws std::out_of_range.
    EXPECT_THROW(s.valuePair(3), std::out_of_range);
}

TEST_F(SlideTest, AxisRangeRefusesAnEmptyRange) {
    EXPECT_FALSE(s.setAxisRange(5, 5));
    EXPECT_FALSE(s.setAxisRange(10, 0));
    EXPECT_EQ(s.minimum(), 0);
    EXPECT_EQ(s.maximum(), 2400);
    EXPECT_TRUE(s.setAxisRange(0, 1200));
    EXPECT_EQ(s.maximum(), 1200);
}

TEST_F(SlideTest, BarIsFilledToTheValueInThePointerColourWithMarksAtThePairs) {
    const QColor yellow = tavrix::kit::colorFromRgbLong(65535);
    ASSERT_EQ(yellow, QColor(255, 255, 0));
    s.setPointerColor(yellow);
    s.setValue(1500);
    s.setValuePairValue(1, 1100);
    s.setValuePairValue(2, 2200);
    const QImage image = s.grab().toImage();

    EXPECT_EQ(pixel(image, s.valueToPixel(1300)), yellow) << "below the value: filled";
    // 1700 lies above the value 1500, so that row must not carry the fill colour.
    EXPECT_NE(pixel(image, s.valueToPixel(1700)), yellow) << "above the value: empty";
    const QColor mark = pixel(image, s.valueToPixel(1100));
    EXPECT_GT(mark.red(), 150);
    EXPECT_LT(mark.green(), 60) << "a mark crosses the bar at each pair";
    const QColor upper = pixel(image, s.valueToPixel(2200));
    EXPECT_GT(upper.red(), 150);
    EXPECT_LT(upper.green(), 60);

    s.setPointerColor(QColor(255, 0, 0));
    EXPECT_EQ(tavrix::kit::rgbLong(s.pointerColor()), 255u);
    s.setPointerColor(QColor(0, 255, 0));
    const QImage green = s.grab().toImage();
    EXPECT_EQ(pixel(green, s.valueToPixel(600)), QColor(0, 255, 0));
}

TEST_F(SlideTest, ValuesBeyondTheAxisAreKeptAndDrawnAtItsEnd) {
    s.setValue(5000);
    EXPECT_EQ(s.value(), 5000);
    // The value stays 5000, but it is drawn at the same row as the axis maximum 2400, and -10 at
    // the row of 0.
    EXPECT_EQ(s.valueToPixel(5000), s.valueToPixel(2400));
    EXPECT_EQ(s.valueToPixel(-10), s.valueToPixel(0));
}

TEST_F(SlideTest, OnlyTheUsersMovesAreReported) {
    QSignalSpy changed(&s, &Slide::pointerValueChanged);
    s.setValue(700);
    QTest::mouseClick(&s, Qt::LeftButton, {}, s.barRect().center());
    // A slide that is not interactive ignores the click, and its value stays 700.
    EXPECT_EQ(changed.count(), 0) << "not interactive: a click moves nothing";
    EXPECT_EQ(s.value(), 700);

    s.setInteractive(true);
    const QPoint at(s.barRect().center().x(), qRound(s.valueToPixel(1800)));
    QTest::mouseClick(&s, Qt::LeftButton, {}, at);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toInt(), 1);
    // The tolerance is one pixel of axis, 2400 units spread over the bar's height, because a click
    // can only land on whole rows.
    EXPECT_NEAR(changed.first().at(1).toDouble(), 1800, 2400.0 / s.barRect().height());
    EXPECT_EQ(s.value(), changed.first().at(1).toDouble());
}

}  // namespace
