/*
 * Checks the header window: its controls and fonts, the two lines built from the test parameters,
 * the live shift text it is handed, its layout from the main window's inner size in twips, and the
 * requests its configure button sends. The fixture builds the header over a member parameter set.
 * Each test changes that set and calls RefreshHeader to see the lines follow.
 */
#include "acquisition/ui/frm_intestazione.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "support/widget_lookup.h"
#include "ui_base/twips.h"

namespace tavrix {
namespace {

using test::Control;

// A squat test whose figures are all whole numbers, so the default lines show them without
// decimals.
TestParameters SquatTest() {
    TestParameters p;
    p.TeamName = "Team";
    p.AthleteName = "Rossi";
    p.LoadKg = 80;
    p.ExerciseId = "Squat";
    p.Vmax = 1200;
    p.UpperLimitPct = 110;
    p.LowerLimitPct = 90;
    p.MinShiftMm = 100;
    return p;
}

class Header : public ::testing::Test {
  protected:
    QString Line(const char* name) { return Control<QLabel>(header, name)->text(); }

    // Declared before header, so it is built first and is ready when the header is constructed
    // from it.
    TestParameters parameters = SquatTest();
    Frm_intestazione header{parameters};
};

TEST_F(Header, ShowsItsControlsWithTheirTexts) {
    EXPECT_EQ(header.windowTitle(), "HEADER");
    auto* button = Control<QToolButton>(header, "Button_Configura");
    EXPECT_EQ(button->text(), "CONFIGURE");
    EXPECT_EQ(button->toolTip(), "Shows the test's configuration panel");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(Line("Lbl_spostamento"), "Shift= 0");
    for (const char* name : {"Lbl_intestazione", "Lbl_intestazione1", "Lbl_spostamento"}) {
        const QFont font = Control<QLabel>(header, name)->font();
        EXPECT_TRUE(font.bold()) << name;
        EXPECT_EQ(font.pointSize(), 12) << name;
        EXPECT_EQ(font.styleHint(), QFont::SansSerif) << name;
    }
}

TEST_F(Header, LinesFollowTheTestParameters) {
    struct Case {
        const char* name;
        void (*change)(TestParameters&);
        const char* first;
        const char* second;
    };
    // A case with a null second line checks only the first line, since its change touches only
    // fields shown there.
    const Case cases[] = {
        {"whole numbers without decimals", [](TestParameters&) {},
         "Athlete: Rossi    Load (Kg): 80    Exercise: Squat",
         "Max Speed (mm/s): 1200    Sup. Limit (%): 110    Inf. Limit (%): 90"},
        {"fractions as they are",
         [](TestParameters& p) {
             p.LoadKg = 82.5f;
             p.Vmax = 1150.25f;
             p.UpperLimitPct = 112.5f;
             p.LowerLimitPct = 0.1f;
         },
         "Athlete: Rossi    Load (Kg): 82.5    Exercise: Squat",
         "Max Speed (mm/s): 1150.25    Sup. Limit (%): 112.5    Inf. Limit (%): 0.1"},
        {"empty athlete", [](TestParameters& p) { p.AthleteName.clear(); },
         "Athlete:     Load (Kg): 80    Exercise: Squat", nullptr},
        {"empty exercise", [](TestParameters& p) { p.ExerciseId.clear(); },
         "Athlete: Rossi    Load (Kg): 80    Exercise: ", nullptr},
        {"zeros", [](TestParameters& p) { p = TestParameters{}; },
         "Athlete:     Load (Kg): 0    Exercise: ",
         "Max Speed (mm/s): 0    Sup. Limit (%): 0    Inf. Limit (%): 0"},
        {"an 8-bit name", [](TestParameters& p) { p.AthleteName = "Nicol\xF2"; },
         "Athlete: Nicol\u00F2    Load (Kg): 80    Exercise: Squat", nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts again from the squat set, or the zeros case's reset would carry into
        // the next one.
        parameters = SquatTest();
        c.change(parameters);
        header.RefreshHeader();
        EXPECT_EQ(Line("Lbl_intestazione"), QString::fromUtf8(c.first)) << c.name;
        if (c.second != nullptr) {
            EXPECT_EQ(Line("Lbl_intestazione1"), c.second) << c.name;
        }
    }
}

TEST_F(Header, NumbersTakeTheLocalesDecimalSeparator) {
    parameters.LoadKg = 82.5f;
    // The default locale is process-wide, so it is set back to C right after the refresh and
    // before the check.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    header.RefreshHeader();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Line("Lbl_intestazione"), "Athlete: Rossi    Load (Kg): 82,5    Exercise: Squat");
}

TEST_F(Header, ShowsTheLiveShiftItIsHanded) {
    LiveShiftLabel& label = header;
    label.ShowShift("Shift(cm)=  -12.5");
    EXPECT_EQ(Line("Lbl_spostamento"), "Shift(cm)=  -12.5");
}

TEST_F(Header, LaysOutFromTheMainWindowsInnerSize) {
    // At 96 dpi a pixel is 15 twips; the offscreen screen has that dpi.
    ASSERT_EQ(TwipsScale::For(&header).dpi(), 96.0);
    struct Case {
        QSize mainInner;  // pixels
        QRect header, button, first, second, shift;
    };
    // In both cases the shift label begins where the second line ends, for example 131 + 593 =
    // 724, and shares that line's top and height.
    const Case cases[] = {
        // Header 12 % of 600 = 72 high; lines 36 high from 50 twips (3 px) down.
        {{1000, 600},
         {0, 0, 1000, 72},
         {0, 0, 111, 72},
         {131, 3, 889, 36},
         {131, 39, 593, 36},
         {724, 39, 125, 36}},
        // 12 % of 900 = 108; lines 54.
        {{1600, 900},
         {0, 0, 1600, 108},
         {0, 0, 178, 108},
         {198, 3, 1422, 54},
         {198, 57, 948, 54},
         {1146, 57, 200, 54}},
    };
    QWidget mainWindow;
    header.setParent(&mainWindow);
    for (const Case& c : cases) {
        mainWindow.resize(c.mainInner);
        // The main window's inner size is handed over in twips, 15 per pixel at this dpi: 1000 px
        // wide is 15000 twips.
        header.FitToMainWindow(c.mainInner.width() * 15.0, c.mainInner.height() * 15.0);
        const auto where = [&](const char* name) {
            return Control<QWidget>(header, name)->geometry();
        };
        EXPECT_EQ(header.geometry(), c.header) << c.mainInner.height();
        EXPECT_EQ(where("Button_Configura"), c.button) << c.mainInner.height();
        EXPECT_EQ(where("Lbl_intestazione"), c.first) << c.mainInner.height();
        EXPECT_EQ(where("Lbl_intestazione1"), c.second) << c.mainInner.height();
        EXPECT_EQ(where("Lbl_spostamento"), c.shift) << c.mainInner.height();
    }
    // Unparented before mainWindow goes out of scope, since a Qt parent deletes its children and
    // the header is a fixture member.
    header.setParent(nullptr);
}

TEST_F(Header, TheConfigureButtonAsksOnEveryChangeOfItsValue) {
    header.show();
    // Shown and laid out so the button has a size and can take focus and events.
    header.FitToMainWindow(15000, 9000);
    QSignalSpy asks(&header, &Frm_intestazione::configureRequested);
    auto* button = Control<QToolButton>(header, "Button_Configura");

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(asks.count(), 1);  // down: the dialog shows at once
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(asks.count(), 2);  // up again: brought forward

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // A space key click is a press and a release, so it adds two more requests.
    EXPECT_EQ(asks.count(), 4);
}

}  // namespace
}  // namespace tavrix
