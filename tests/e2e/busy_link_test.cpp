// The whole program while the board is slow to answer: what a user does meanwhile has one
// defined effect, and the board and the set's files come out right. A late answer is the
// simulated board held still (SIGSTOP) for a moment; the clicks come from timers, so they
// land while the program waits.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "application/application.h"
#include "device/ui/port_settings_dialog.h"
#include "graphs/frm_grafici.h"
#include "program_fixture.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "tavrix/version.h"

namespace tavrix {
namespace {

class BusyLinkTest : public test::ProgramFixture {
  protected:
    QStringList Messages() const {
        QStringList said;
        for (const auto& m : prompts.messages)
            said << m.text;
        return said;
    }
    QStringList CsvFiles() const {
        return QDir(data.path()).entryList({"*.csv"}, QDir::Files, QDir::Name);
    }
};

// File > Exit while the start waits for the board: the window goes only after the start is
// through and the board has been told to stop, so the next start-up finds it quiet.
TEST_F(BusyLinkTest, ExitDuringAStartLeavesTheBoardStopped) {
    test::BoardSimProcess board({"--fast", "--reps", "50", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    {
        auto app = Start();
        ASSERT_TRUE(app->Link().SerialLink());
        board.Pause();
        QTimer::singleShot(100, app.get(), [&] { app->MainWindow().mnuFileEsci()->trigger(); });
        QTimer::singleShot(400, [&] { board.Resume(); });
        QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
        ASSERT_TRUE(
            test::ProcessEventsUntil([&] { return !app->MainWindow().isVisible(); }, 20000));
        EXPECT_TRUE(test::SettleControl(*app));
        EXPECT_FALSE(app->State().Acquiring);
    }
    // Streaming on, the board would drown the next start-up's probe in samples.
    prompts.messages.clear();
    auto next = Start();
    EXPECT_EQ(next->MainWindow().windowTitle(), QString::fromStdString(VersionCaption()) +
                                                    " connected on " + board.PortPath() +
                                                    " DAQ-Board type 1")
        << Messages().join("\n").toStdString();
}

// "Auto set" and "TEST DAQ Board" while a start waits for the board are refused with a
// message; the start goes on on its port and gets its answers.
TEST_F(BusyLinkTest, SearchAndTestDuringAStartAreRefusedAndTheStartGoesOn) {
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();
    app->Test().MinShiftMm = 100;
    PortSettingsDialog& dialog = app->PortDialog();
    board.Pause();
    QTimer::singleShot(100, app.get(), [&] {
        dialog.Cmd_Auto()->click();
        dialog.Cmd_test()->click();
    });
    QTimer::singleShot(400, [&] { board.Resume(); });
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= 2; }, 30000))
        << Messages().join("\n---\n").toStdString();
    EXPECT_EQ(Messages(), (QStringList{"Stop the acquisition before searching for the board.",
                                       "Stop the acquisition before testing the board."}));
    EXPECT_EQ(app->Link().SerialLink(), true);
    EXPECT_EQ(app->MainWindow().windowTitle(), QString::fromStdString(VersionCaption()) +
                                                   " connected on " + board.PortPath() +
                                                   " DAQ-Board type 1");
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    EXPECT_TRUE(test::SettleControl(*app));
}

// A zero pressed during a recorded set whose stop cannot reach the board writes the set, as
// the STOP button does, and says why the board was not stopped.
TEST_F(BusyLinkTest, ZeroDuringARecordedSetWhoseStopFailsStillWritesTheSet) {
    auto hid = std::make_unique<test::FakeHidBoard>(1);
    test::FakeHidBoard& board = *hid;
    hid->Plug();
    auto app = Start(std::move(hid));
    ASSERT_TRUE(app->Link().HidLink());
    app->Test().MinShiftMm = 100;
    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_Memo(), Qt::LeftButton);
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 2));
    board.FailCommand('T');
    QTest::mouseClick(panel.Button_Segnale(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    EXPECT_FALSE(app->State().Acquiring);
    EXPECT_EQ(CsvFiles().size(), 3) << CsvFiles().join(", ").toStdString();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("The board cannot be reached over USB"))
        << prompts.messages[0].text.toStdString();
}

// The probe of the start-up gives a port without a board half a second; a board found keeps
// the whole reply time-out of a second, so one answering 750 ms late still starts.
TEST_F(BusyLinkTest, AStartAfterTheProbeWaitsTheWholeReplyTimeOut) {
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();
    ASSERT_TRUE(app->Link().SerialLink());
    app->Test().MinShiftMm = 100;
    board.Pause();
    QTimer::singleShot(750, [&] { board.Resume(); });
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    EXPECT_TRUE(app->State().Acquiring) << Messages().join("\n").toStdString();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(
        test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= 1; }, 30000));
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    EXPECT_TRUE(test::SettleControl(*app));
}

}  // namespace
}  // namespace tavrix
