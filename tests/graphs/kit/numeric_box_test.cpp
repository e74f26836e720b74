/*
 * Tests of NumericBox, a numeric edit field. Values set from code are shown rounded to the set
 * decimals and raise no valueChanged. A colour fills the background and picks digits that read on
 * it. Typed text is taken on Return, with valueChanged raised only when the value differs. Text
 * that is not a number puts the last value back.
 */
#include "graphs/kit/numeric_box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "support/qt_printers.h"

using tavrix::kit::NumericBox;

namespace {

TEST(NumericBox, ShowsTheValueAndRaisesNothingWhenSetFromCode) {
    NumericBox box;
    // The C locale makes the decimal point '.' with no group separators, so the expected texts do
    // not depend on the machine's locale.
    box.setLocale(QLocale::c());
    QSignalSpy changed(&box, &NumericBox::valueChanged);
    box.setDecimals(1);
    box.setValue(1234.56);
    EXPECT_EQ(box.value(), 1234.56);
    // One decimal shows 1234.56 as 1234.6, while value() still returns the full 1234.56.
    EXPECT_EQ(box.text(), "1234.6");
    box.setDecimals(0);
    EXPECT_EQ(box.text(), "1235");
    EXPECT_EQ(changed.count(), 0);
}

TEST(NumericBox, ColourFillsTheBoxWithDigitsThatReadOnIt) {
    NumericBox box;
    struct Case {
        QColor fill;
        QColor digits;
    };
    for (Case c : {Case{QColor(255, 255, 0), Qt::black}, Case{QColor(0, 255, 0), Qt::black},
                   Case{QColor(255, 0, 0), Qt::white}, Case{QColor(0, 0, 0), Qt::white}}) {
        box.setColor(c.fill);
        EXPECT_EQ(box.color(), c.fill);
        EXPECT_EQ(box.palette().color(QPalette::Base), c.fill);
        EXPECT_EQ(box.palette().color(QPalette::Text), c.digits) << c.fill.name().toStdString();
    }
}

TEST(NumericBox, TypedNumberIsTakenOnceAndNonsenseIsUndone) {
    NumericBox box;
    box.setLocale(QLocale::c());
    box.setDecimals(1);
    box.setValue(10);
    box.show();
    QSignalSpy changed(&box, &NumericBox::valueChanged);

    box.selectAll();
    QTest::keyClicks(&box, "-250.5");
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toDouble(), -250.5);
    EXPECT_EQ(box.value(), -250.5);

    // The same number again is no change.
    box.selectAll();
    QTest::keyClicks(&box, "-250.5");
    QTest::keyClick(&box, Qt::Key_Return);
    // Typing the value the box already holds leaves the count at 1, so only a real change is
    // reported.
    EXPECT_EQ(changed.count(), 1);

    // Text that is not a number gives the value back.
    box.setText("-");
    // Emitting editingFinished directly runs the same handling as leaving the field, with no key
    // press.
    emit box.editingFinished();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.value(), -250.5);
    EXPECT_EQ(box.text(), "-250.5");
}

}  // namespace
