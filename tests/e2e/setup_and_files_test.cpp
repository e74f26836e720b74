// The whole program against the simulated board: the set-up as a coach confirms and cancels
// it, the files a set leaves, and the graphs' saved looks across a restart.

#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "files/setup_dialog.h"
#include "files/setup_dialog_host.h"
#include "graphs/frm_grafici.h"
#include "program_fixture.h"
#include "support/board_sim_process.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

constexpr int kTeam = 0, kAthlete = 1, kVmax = 4;

class SetupAndFiles : public test::ProgramFixture {
  protected:
    // One new entry a row, then OK, as a coach types a set-up.
    void ConfirmSetUp(Application& app, const QString& team, const QString& athlete) {
        Frm_utente* setup = app.SetupHost().ShowSetup();
        ASSERT_NE(setup, nullptr);
        const std::pair<int, QString> entries[] = {{0, team},    {1, athlete}, {2, "80"},
                                                   {3, "Squat"}, {4, "1000"},  {5, "110"},
                                                   {6, "90"},    {7, "100"}};
        for (const auto& [row, value] : entries) {
            prompts.inputAnswers.push_back(value);
            setup->AddListEntry(row);
        }
        setup->ApplySetup();
        ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    }

    // A set of repetitions streamed from the board, from START to STOP.
    void Acquire(Application& app, int rows) {
        Frm_cmd& panel = app.CommandPanel();
        QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
        ASSERT_TRUE(test::SettleControl(app));
        ASSERT_TRUE(app.State().Acquiring);
        ASSERT_TRUE(
            test::ProcessEventsUntil([&] { return app.GraphWindow().RowCount() >= rows; }, 30000));
        QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
        ASSERT_TRUE(test::SettleControl(app));
        ASSERT_FALSE(app.State().Acquiring);
        ASSERT_TRUE(test::Settled(app));
    }

    QStringList CsvFilesUnder(const QString& folder) const {
        QStringList found;
        const QDir root(folder);
        std::function<void(const QString&)> walk = [&](const QString& path) {
            for (const QFileInfo& info :
                 QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                if (info.isDir())
                    walk(info.filePath());
                else if (info.suffix() == "csv")
                    found << root.relativeFilePath(info.filePath());
            }
        };
        walk(folder);
        found.sort();
        return found;
    }
};

// A coach looks up another athlete's set-up and backs out: the next set is still filed under
// the athlete in force, with that athlete's name in its rows.
TEST_F(SetupAndFiles, ACancelledSetUpLeavesTheNextSetWithTheAthleteInForce) {
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();
    ConfirmSetUp(*app, "Red", "Carl");  // Carl's configuration is on disk
    ConfirmSetUp(*app, "Blue", "Anna");
    const QString annaDir = data.filePath("Blue/Anna");
    ASSERT_EQ(QDir(app->Setup().AthleteDir).absolutePath(), QDir(annaDir).absolutePath());

    Frm_utente* setup = app->SetupHost().ShowSetup();
    const int red = setup->txt_utente(kTeam)->findText("Red");
    ASSERT_GE(red, 0);
    setup->txt_utente(kTeam)->setCurrentIndex(red);
    emit setup->txt_utente(kTeam)->activated(red);
    ASSERT_EQ(setup->RowValue(kAthlete), "Carl");
    // Browsing leaves the folder a running set is filed under as it was.
    ASSERT_EQ(QDir(app->Setup().AthleteDir).absolutePath(), QDir(annaDir).absolutePath());
    setup->Cmd_annulla()->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(app->Test().TeamName, "Blue");
    EXPECT_EQ(app->Test().AthleteName, "Anna");
    EXPECT_EQ(QDir(app->Setup().AthleteDir).absolutePath(), QDir(annaDir).absolutePath());

    QTest::mouseClick(app->CommandPanel().Button_Memo(), Qt::LeftButton);
    Acquire(*app, 3);
    const QStringList written = CsvFilesUnder(data.path());
    ASSERT_EQ(written.size(), 3) << written.join(", ").toStdString();  // with the set's figures
    for (const QString& file : written) {
        EXPECT_TRUE(file.startsWith("Blue/Anna/")) << file.toStdString();
        EXPECT_FALSE(file.contains(':')) << file.toStdString();  // a USB stick takes it
    }
    const auto repetitions = std::find_if(written.begin(), written.end(), [](const QString& f) {
        return f.startsWith("Blue/Anna/Squat_");
    });
    ASSERT_NE(repetitions, written.end());
    QFile file(data.filePath(*repetitions));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(':')) << lines[0].toStdString();  // the time inside keeps it
    EXPECT_TRUE(lines[2].startsWith("Anna;Squat;80")) << lines[2].toStdString();
}

// A coach stops the set and at once presses DATA RESET and confirms the next athlete's set-up,
// while the board is slow to answer the stop. The stopped set's files hold the whole set, under
// its athlete, with its figures and notes.
TEST_F(SetupAndFiles, ClicksRightAfterTheStopNeverReachTheStoppedSetsFiles) {
    test::BoardSimProcess board({"--fast", "--reps", "40", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();
    ConfirmSetUp(*app, "Red", "Carl");
    ConfirmSetUp(*app, "Blue", "Anna");
    app->Setup().Notes = "first set";
    Frm_cmd& panel = app->CommandPanel();
    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 3));

    // The board is slow to answer the stop. The clicks are queued before it and run at the
    // first turn of the event loop: during the stop's exchange, while its files are written, or
    // right after.
    board.Hold(true);
    QTest::qWait(300);
    bool clickedAfterStop = false;
    QTimer::singleShot(0, [&] {
        clickedAfterStop = !app->State().Acquiring;
        QTest::mouseClick(panel.Button_Reset(), Qt::LeftButton);
        Frm_utente* setup = app->SetupHost().ShowSetup();
        const int red = setup->txt_utente(kTeam)->findText("Red");
        setup->txt_utente(kTeam)->setCurrentIndex(red);
        emit setup->txt_utente(kTeam)->activated(red);
        setup->ApplySetup();
        app->Setup().Notes = "next set";
        board.Hold(false);
    });
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);  // the stop
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return clickedAfterStop; }, 5000));
    ASSERT_EQ(app->Test().AthleteName, "Carl");
    EXPECT_EQ(app->GraphWindow().RowCount(), 0);
    ASSERT_TRUE(test::Settled(*app));
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();

    const QStringList written = CsvFilesUnder(data.path());
    ASSERT_EQ(written.size(), 3) << written.join(", ").toStdString();
    QByteArray repetitionsText, setText;
    for (const QString& name : written) {
        EXPECT_TRUE(name.startsWith("Blue/Anna/")) << name.toStdString();
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (name.endsWith("_set.csv"))
            setText = file.readAll();
        else if (name.startsWith("Blue/Anna/Squat_"))
            repetitionsText = file.readAll();
    }
    const QList<QByteArray> repetitionLines = repetitionsText.trimmed().split('\n');
    const QList<QByteArray> setLines = setText.split('\n').mid(0, setText.count('\n'));
    ASSERT_GE(repetitionLines.size(), 2 + 3) << repetitionsText.toStdString();
    const qsizetype rows = repetitionLines.size() - 2;
    for (qsizetype i = 2; i < repetitionLines.size(); ++i)
        EXPECT_TRUE(repetitionLines[i].startsWith("Anna;Squat;80"))
            << repetitionLines[i].toStdString();
    // The header, a line a repetition, the set's line with its figures and notes.
    ASSERT_EQ(setLines.size(), 1 + rows + 1) << setText.toStdString();
    EXPECT_TRUE(setLines.back().startsWith("Set;")) << setLines.back().toStdString();
    EXPECT_FALSE(setLines.back().startsWith("Set;0.000;")) << setLines.back().toStdString();
    EXPECT_TRUE(setLines.back().contains(";first set;")) << setLines.back().toStdString();
}

TEST_F(SetupAndFiles, ASetUpWithoutMaximumSpeedIsRefusedAndTheScalesStay) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    prompts.messages.clear();
    ConfirmSetUp(*app, "Blue", "Anna");
    const Frm_grafici& graphs = app->GraphWindow();
    ASSERT_EQ(graphs.Slide()->maximum(), 1200);

    Frm_utente* setup = app->SetupHost().ShowSetup();
    while (setup->txt_utente(kVmax)->count() > 0) {  // every speed offered goes: none left
        setup->txt_utente(kVmax)->setCurrentIndex(0);
        setup->RemoveListEntry(kVmax);
    }
    ASSERT_EQ(setup->RowValue(kVmax), "");
    setup->ApplySetup();

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("Maximum speed"));
    EXPECT_TRUE(setup->isVisible());  // still open to choose one
    EXPECT_EQ(app->Test().Vmax, 1000);
    EXPECT_EQ(graphs.Slide()->maximum(), 1200);
    EXPECT_EQ(graphs.Grafico()[0]->axisMaximum(3), 1200);
}

TEST_F(SetupAndFiles, NothingRecordedIsSaidAndAnUnknownFileLeavesTheSet) {
    test::BoardSimProcess board({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();
    app->Test().MinShiftMm = 100;
    Acquire(*app, 3);  // DATA STORAGE off
    const auto rows = app->GraphWindow().ValueRows();
    // Nothing was written, and the window says so and how to keep the set.
    QStatusBar* status = app->MainWindow().statusBar();
    const QString notWritten = status->currentMessage();
    EXPECT_TRUE(notWritten.contains("not been written")) << notWritten.toStdString();
    EXPECT_TRUE(notWritten.contains("\"Save file As...\"")) << notWritten.toStdString();

    app->MainWindow().mnuFileSalva_intero()->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("No samples were recorded"));
    EXPECT_TRUE(prompts.messages[0].text.contains("DATA STORAGE"));
    EXPECT_TRUE(prompts.fileRequests.empty());  // no name asked for a file of headers
    EXPECT_TRUE(CsvFilesUnder(data.path()).isEmpty());

    // Another program's file, opened by mistake, is refused and the set stays on screen.
    prompts.messages.clear();
    QFile other(data.filePath("export.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("Date;Load;Reps\r\n12/12;80;5\r\n");
    other.close();
    prompts.fileAnswers.push_back(other.fileName());
    app->MainWindow().mnuFileApri()->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, " File non compatibile!");
    EXPECT_EQ(app->GraphWindow().ValueRows(), rows);
    EXPECT_EQ(status->currentMessage(), notWritten);

    // "Save file As..." keeps the set; the word goes with it.
    prompts.fileAnswers.push_back(data.filePath("kept.csv"));
    app->MainWindow().mnuFileSalva_parziale()->trigger();
    ASSERT_TRUE(test::Settled(*app));
    EXPECT_TRUE(QFile::exists(data.filePath("kept.csv")));
    EXPECT_EQ(status->currentMessage(), QString());

    // The next unrecorded set says it again, until the start after it.
    Acquire(*app, 1);
    EXPECT_EQ(status->currentMessage(), notWritten);
    QTest::qWait(300);  // the tail of a fast board's stream drains after a stop
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_TRUE(app->State().Acquiring) << prompts.messages.back().text.toStdString();
    EXPECT_EQ(status->currentMessage(), QString());
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
}

// The graphs' looks saved in one run are there at the next start, and confirming a set-up
// then rescales the speed axis without writing the design look over the rest.
TEST_F(SetupAndFiles, SavedGraphLooksAreLoadedAtStartUpAndKeptByTheNextSetUp) {
    options.port = data.filePath("no-such-port");
    {
        auto app = Start();
        Frm_grafici& graphs = app->GraphWindow();
        ASSERT_TRUE(graphs.ApplyAxisRange(0, 2, -100, 900));  // the time graph's shift axis
        ASSERT_TRUE(graphs.ApplyAxisRange(0, 3, -1800, 1800));
        ASSERT_TRUE(graphs.ApplyAxisRange(1, 3, 0, 4.5));  // the repetition graph's duration
    }
    ASSERT_TRUE(QFile::exists(data.filePath("grafico_0.cwx")));
    ASSERT_TRUE(QFile::exists(data.filePath("grafico_1.cwx")));

    auto app = Start();
    Frm_grafici& graphs = app->GraphWindow();
    EXPECT_EQ(graphs.Grafico()[0]->axisMinimum(2), -100);
    EXPECT_EQ(graphs.Grafico()[0]->axisMaximum(2), 900);
    EXPECT_EQ(graphs.Grafico()[0]->axisMaximum(3), 1800);
    EXPECT_EQ(graphs.Grafico()[1]->axisMaximum(3), 4.5);
    EXPECT_EQ(graphs.Slide()->maximum(), 1800);

    prompts.messages.clear();
    ConfirmSetUp(*app, "Blue", "Anna");
    EXPECT_EQ(graphs.Grafico()[0]->axisMaximum(3), 1200);
    app.reset();
    app = Start();
    EXPECT_EQ(app->GraphWindow().Grafico()[0]->axisMinimum(2), -100);
    EXPECT_EQ(app->GraphWindow().Grafico()[0]->axisMaximum(2), 900);
    EXPECT_EQ(app->GraphWindow().Grafico()[0]->axisMaximum(3), 1200);
    EXPECT_EQ(app->GraphWindow().Grafico()[1]->axisMaximum(3), 4.5);
}

}  // namespace
}  // namespace tavrix
