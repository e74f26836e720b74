// The main window's word on the training log: how many sets wait for the club server and why,
// shown in the status bar from the start of a run that found sets an earlier one left.

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

#include "e2e/program_fixture.h"
#include "log_test_support.h"
#include "main_window/frm_main.h"

namespace tavrix {
namespace {

class LogStatusTest : public test::ProgramFixture {};

TEST_F(LogStatusTest, TheStatusBarSaysHowManySetsWaitAndWhy) {
    {
        Outbox outbox(QStringLiteral("earlier-run"));
        QString error;
        ASSERT_TRUE(outbox.Open(OutboxPath(data.path()), &error)) << error.toStdString();
        ASSERT_TRUE(outbox.Put(test::SampleSet("left-1"), &error));
        ASSERT_TRUE(outbox.Put(test::SampleSet("left-2"), &error));
        ASSERT_TRUE(outbox.Put(test::SampleSet("left-3"), &error));
    }
    // A club server that is not there: nothing listens on port 1.
    options.logUri = QStringLiteral(
        "postgresql://tavrix_admin@127.0.0.1:1/club?connect_timeout=2&sslmode=disable");
    auto app = Start();
    ASSERT_TRUE(app);
    Frm_main& window = app->MainWindow();
    QLabel* label = nullptr;
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] {
            label = window.findChild<QLabel*>(QStringLiteral("lblLogStatus"));
            return label != nullptr && !label->text().isEmpty();
        },
        30000));
    EXPECT_TRUE(label->text().startsWith(
        QStringLiteral("Log: 3 sets waiting (the club server cannot be reached")))
        << label->text().toStdString();
    EXPECT_TRUE(window.statusBar()->isVisible());
    EXPECT_FALSE(label->text().contains(QLatin1Char('\n')));  // one line, whatever libpq says
}

}  // namespace
}  // namespace tavrix
