/*
 * Tests of ToggleButton, a captioned on/off button. The fixture sets its caption, on text, off
 * text and lamp look, shows it at 120 by 90, and spies on valueChanged, clicked and mouseUp. A
 * value set from code only changes the state text. A left click or the space key toggles and
 * raises each signal once. A right click raises only mouseUp, carrying its button, modifiers and
 * position. The lamp turns greener when on, and a picture replaces it.
 */
#include "graphs/kit/toggle_button.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using tavrix::kit::ToggleButton;

namespace {

class ToggleButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        b.setCaption("ACQUISITION");
        b.setOnText("Acquiring");
        b.setOffText("START");
        b.setToolTip("Start/Stop Acquisition");
        b.setLamp();
        b.resize(120, 90);
        b.show();
    }

    ToggleButton b;
    // The spies are declared after b, so they are built after it and before SetUp runs, and count
    // every signal from the start of each test.
    QSignalSpy changed{&b, &ToggleButton::valueChanged};
    QSignalSpy clicked{&b, &ToggleButton::clicked};
    QSignalSpy released{&b, &ToggleButton::mouseUp};
};

TEST_F(ToggleButtonTest, ValueSetFromCodeRaisesNothing) {
    b.setValue(true);
    EXPECT_TRUE(b.value());
    EXPECT_EQ(b.stateText(), "Acquiring");
    b.setValue(false);
    EXPECT_FALSE(b.value());
    EXPECT_EQ(b.stateText(), "START");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(ToggleButtonTest, UserClickTogglesAndRaisesEachEventOnce) {
    // QPoint(60, 45) is the middle of the 120 by 90 button.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(60, 45));
    EXPECT_TRUE(b.value());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.first().at(0).toBool());
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_EQ(released.count(), 1);
    // mouseUp carries the released button as its first argument.
    EXPECT_EQ(released.first().at(0).value<Qt::MouseButton>(), Qt::LeftButton);

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(60, 45));
    EXPECT_FALSE(b.value());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.last().at(0).toBool());

    // The space key is a user's change too.
    b.setFocus();
    QTest::keyClick(&b, Qt::Key_Space);
    EXPECT_TRUE(b.value());
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ToggleButtonTest, RightButtonReleaseIsReportedWithoutToggling) {
    QTest::mouseClick(&b, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 20));
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.first().at(0).value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(released.first().at(1).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(released.first().at(2).toPoint(), QPoint(30, 20));
    EXPECT_FALSE(b.value());
    // A right button release reports mouseUp only, and the value does not toggle.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(ToggleButtonTest, LampLightsWithTheValue) {
    const QPoint middle = b.rect().center();
    const QColor off = b.grab().toImage().pixelColor(middle);
    b.setValue(true);
    const QColor on = b.grab().toImage().pixelColor(middle);
    // The middle must be more than 80 units greener when on than when off.
    EXPECT_GT(on.green(), off.green() + 80);
    EXPECT_EQ(b.look(), ToggleButton::Look::Lamp);
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    b.setPicture(picture);
    EXPECT_EQ(b.look(), ToggleButton::Look::Picture);
    // With a picture set, the middle shows the picture's blue fill instead of the lamp.
    EXPECT_EQ(b.grab().toImage().pixelColor(middle), QColor(Qt::blue));
}

}  // namespace
