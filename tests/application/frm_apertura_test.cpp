/*
 * Drives the splash form through its labels, its one-second timer, a key press and mouse clicks,
 * and records which of its two hand-over signals fire and in what order. The fixture connects both
 * signals in its constructor, so every test reads the `shown` list to learn whether the main
 * window, the set-up dialog or neither was asked for. Controls, the timer among them, are looked
 * up by object name through Control, so the tests rely on the form keeping those names.
 */
#include "application/frm_apertura.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "support/widget_lookup.h"
#include "tavrix/version.h"

namespace tavrix {
namespace {

using test::Control;

class Splash : public ::testing::Test {
  protected:
    Splash() {
        // The lambda also records whether the splash is still visible when the main-window signal
        // arrives, so a test can check that the splash hid itself before handing over.
        QObject::connect(&splash, &frm_apertura::showMainWindow, [this] {
            shown.push_back("main");
            splashVisibleAtHandOver = splash.isVisible();
        });
        QObject::connect(&splash, &frm_apertura::showSetupDialog,
                         [this] { shown.push_back("setup"); });
    }

    // The form's child timer is looked up by its object name on each call.
    QTimer* Timer() { return Control<QTimer>(splash, "Timer1"); }

    frm_apertura splash;
    std::vector<std::string> shown;
    // Starts true, so the check that the splash was hidden at hand-over also fails if the signal
    // never fired and the flag was never written.
    bool splashVisibleAtHandOver = true;
};

TEST_F(Splash, ShowsTheNameTheVersionAndTheLogo) {
    struct Expected {
        const char* name;
        QString text;
        double points;
    };
    // The expected text is built from the three numeric version parts; the check after the loop
    // compares it with kVersionText, so the two version constants must agree.
    const QString version =
        QString("Version %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    // Each entry holds a label's object name, its text and its point size; every label is also
    // expected to be bold Arial, and the fractional sizes are compared with EXPECT_DOUBLE_EQ.
    const Expected labels[] = {{"Label1", "Tavrix", 25.5},
                               {"lblProductName", "Tavrix", 19.5},
                               {"lblCompanyProduct", "Tavrix", 18},
                               {"lblVersion", version, 12}};
    for (const Expected& e : labels) {
        auto* label = Control<QLabel>(splash, e.name);
        EXPECT_EQ(label->text(), e.text) << e.name;
        EXPECT_TRUE(label->font().bold()) << e.name;
        EXPECT_EQ(label->font().families().value(0), "Arial") << e.name;
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), e.points) << e.name;
    }
    EXPECT_EQ(version.toStdString(), "Version " + std::string(kVersionText));
    auto* logo = Control<QLabel>(splash, "imgLogo");
    // A null pixmap would mean no logo image was set on the label.
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_EQ(Timer()->interval(), 1000);
}

TEST_F(Splash, LeftAloneItHandsOverToTheMainWindowAndTheSetUpAfterASecond) {
    splash.show();
    EXPECT_TRUE(Timer()->isActive());
    // Waits by running the event loop instead of sleeping, so the form's real timer can fire; two
    // entries means both signals arrived.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return shown.size() == 2; }));
    // The main window comes first, then the set-up dialog.
    EXPECT_EQ(shown, (std::vector<std::string>{"main", "setup"}));
    EXPECT_FALSE(splashVisibleAtHandOver);
    EXPECT_EQ(splash.SplashSeconds(), 1.0f);
    EXPECT_FALSE(Timer()->isActive());
}

TEST_F(Splash, AKeyHandsOverToTheMainWindowOnly) {
    splash.show();
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_EQ(shown, std::vector<std::string>{"main"});
    EXPECT_FALSE(splash.isVisible());
    // The timer cannot open the set-up later.
    EXPECT_FALSE(Timer()->isActive());
    // Calling the tick handler directly shows that even a tick after the key press adds no set-up
    // entry.
    splash.SplashTick();
    EXPECT_EQ(shown, std::vector<std::string>{"main"});
}

TEST_F(Splash, AClickOnTheFrameHandsOverToTheMainWindowOnly) {
    splash.show();
    auto* frame = Control<QFrame>(splash, "Frame1");
    // A point 12 pixels in from the frame's right edge and 10 down; the assertion that no child is
    // there makes sure the click lands on the frame itself and not on a label.
    const QPoint bare(frame->width() - 12, 10);
    ASSERT_EQ(frame->childAt(bare), nullptr);
    QTest::mouseClick(frame, Qt::LeftButton, {}, bare);
    EXPECT_EQ(shown, std::vector<std::string>{"main"});
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(Timer()->isActive());
}

TEST_F(Splash, ClicksOnTheLogoOrTheLabelsLeaveItUp) {
    splash.show();
    for (const char* name :
         {"imgLogo", "Label1", "lblProductName", "lblCompanyProduct", "lblVersion"}) {
        auto* control = Control<QLabel>(splash, name);
        // Clicks on the child labels must not count as clicks on the frame, so nothing is handed
        // over and the timer keeps running.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        EXPECT_TRUE(shown.empty()) << name;
    }
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(Timer()->isActive());
    // A press on a label released over the frame is no click on the frame either.
    auto* frame = Control<QFrame>(splash, "Frame1");
    // The press goes to a label and the release to the frame, so the frame never sees a whole
    // click.
    QTest::mousePress(Control<QLabel>(splash, "Label1"), Qt::LeftButton);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(frame->width() - 12, 10));
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace tavrix
