#pragma once

// The whole program in a throw-away data folder, with scripted prompts, no serial port listed
// and a USB board that is never plugged unless the test plugs one.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "application/application.h"
#include "files/measurement_files.h"
#include "files/recording_opener.h"
#include "graphs/frm_grafici.h"
#include "main_window/frm_cmd.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/program_waits.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix::test {

class NoSerialPorts final : public PortEnumerator {
  public:
    QStringList PortsPresent() const override { return {}; }
};

// The files of the sets stopped so far have been written (and their failures shown), and a
// file being opened is in: both run on while the program's event loop turns.
inline bool Settled(Application& app) {
    return SettleControl(app, 60000);
}

class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture() {
        QSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix")).clear();
        options.dataDir = data.path();
        options.splash = false;
    }

    std::unique_ptr<Application> Start(std::unique_ptr<FakeHidBoard> hid = {}) {
        Application::Seams seams;
        seams.prompts = &prompts;
        seams.ports = &ports;
        seams.hidBackend = hid ? std::move(hid) : std::make_unique<FakeHidBoard>();
        auto app = std::make_unique<Application>(options, std::move(seams));
        app->Main();
        EXPECT_TRUE(RunStartUp(*app));
        return app;
    }

    // The simulated board with these arguments, and the program told to use its port.
    std::unique_ptr<BoardSimProcess> StartBoard(const QStringList& arguments) {
        auto board = std::make_unique<BoardSimProcess>(arguments);
        EXPECT_FALSE(board->PortPath().isEmpty()) << board->Diagnostics().toStdString();
        options.port = board->PortPath();
        return board;
    }

    // START, and the set running (recorded or not, as the recording switch is).
    static void StartSet(Application& app) {
        QTest::mouseClick(app.CommandPanel().Button_start(), Qt::LeftButton);
        ASSERT_TRUE(SettleControl(app));
        ASSERT_TRUE(app.State().Acquiring);
    }
    // A recorded set as a coach makes one: recording on, START, and the set running.
    static void StartRecordedSet(Application& app) {
        QTest::mouseClick(app.CommandPanel().Button_Memo(), Qt::LeftButton);
        StartSet(app);
    }
    // Until the values list holds `rows` rows.
    static void WaitForRows(Application& app, int rows, int timeoutMs = 30000) {
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return app.GraphWindow().RowCount() >= rows; }, timeoutMs))
            << app.GraphWindow().RowCount() << " rows of " << rows;
    }
    // STOP, and the stopped set's files written.
    static void StopSet(Application& app) {
        QTest::mouseClick(app.CommandPanel().Button_start(), Qt::LeftButton);
        ASSERT_TRUE(Settled(app));
        ASSERT_FALSE(app.State().Acquiring);
    }
    // All three: a recorded set of at least `rows` repetitions, stopped and written.
    static void RecordSetOf(Application& app, int rows) {
        ASSERT_NO_FATAL_FAILURE(StartRecordedSet(app));
        ASSERT_NO_FATAL_FAILURE(WaitForRows(app, rows));
        ASSERT_NO_FATAL_FAILURE(StopSet(app));
    }

    QTemporaryDir data;
    ProgramOptions options;
    ScriptedPrompts prompts;
    NoSerialPorts ports;
};

}  // namespace tavrix::test
