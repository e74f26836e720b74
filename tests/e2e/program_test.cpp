// The whole program against the simulated board: start-up, an acquisition, closing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include "acquisition/ui/frm_intestazione.h"
#include "application/application.h"
#include "device/ui/port_settings_dialog.h"
#include "engine/insight.h"
#include "engine/set_annotation.h"
#include "engine/set_file_reader.h"
#include "files/cutoff_store.h"
#include "files/setup_dialog.h"
#include "files/setup_dialog_host.h"
#include "files/setup_state.h"
#include "files/text_locale.h"
#include "graphs/frm_edit_grafici.h"
#include "graphs/frm_grafici.h"
#include "graphs/graph_designs.h"
#include "graphs/kit/minmax_envelope.h"
#include "graphs/values_table_model.h"
#include "graphs/values_table_view.h"
#include "history/athlete_history_window.h"
#include "history/set_rating_editor.h"
#include "insight/cut_off_marker.h"
#include "insight/set_insight.h"
#include "insight/set_panel.h"
#include "insight/tones.h"
#include "log/log_store.h"
#include "log/log_target.h"
#include "log/training_log.h"
#include "program_fixture.h"
#include "simulation/motion_profile.h"
#include "support/board_sim_process.h"
#include "support/fake_hid_board.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"
#include "tavrix/version.h"

namespace tavrix {
namespace {

class ProgramTest : public test::ProgramFixture {
  protected:
    // The set-up a coach types: one new entry a row (and the athlete's body mass when
    // given), then OK. Files go to Blue/Anna.
    void ConfirmSetUp(Application& app, const QString& bodyMassKg = {}) {
        Frm_utente* setup = app.SetupHost().ShowSetup();
        ASSERT_NE(setup, nullptr);
        const std::pair<int, const char*> entries[] = {{0, "Blue"},  {1, "Anna"}, {2, "80"},
                                                       {3, "Squat"}, {4, "1000"}, {5, "110"},
                                                       {6, "90"},    {7, "100"}};
        for (const auto& [row, value] : entries) {
            prompts.inputAnswers.push_back(QString::fromLatin1(value));
            setup->AddListEntry(row);
        }
        QTest::keyClicks(setup->Txt_body_mass(), bodyMassKg);
        setup->ApplySetup();
        ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    }
    QString AthleteDir() const { return QDir(options.dataDir).filePath("Blue/Anna"); }
    QStringList CsvFilesIn(const QString& folder) const {
        return QDir(folder).entryList({"*.csv"}, QDir::Files, QDir::Name);
    }
    // The repetitions file's lines (the samples file's name starts with the year).
    QList<QByteArray> RepetitionLines(const QString& folder) const {
        for (const QString& name : CsvFilesIn(folder)) {
            if (name.startsWith("Squat_")) {
                QFile file(folder + "/" + name);
                if (file.open(QIODevice::ReadOnly))
                    return file.readAll().split('\n');
            }
        }
        return {};
    }
};

TEST_F(ProgramTest, StartUpFindsTheBoardOnTheGivenPort) {
    test::BoardSimProcess board({"--type", "1"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();
    EXPECT_TRUE(app->Link().SerialLink());
    EXPECT_FALSE(app->Link().HidLink());
    EXPECT_EQ(app->MainWindow().windowTitle(), QString::fromStdString(VersionCaption()) +
                                                   " connected on " + board.PortPath() +
                                                   " DAQ-Board type 1");
    EXPECT_TRUE(app->MainWindow().isVisible());
    EXPECT_FALSE(app->PortDialog().isVisible());
    EXPECT_TRUE(prompts.messages.empty());
    // The port was given for this run: the next plain start looks where it looked before.
    EXPECT_FALSE(QSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix"))
                     .contains(QStringLiteral("Properties/CommPort")));

    // The port settings open on the port in use and the settings it runs at.
    app->ShowPortDialog();
    EXPECT_TRUE(app->PortDialog().isVisible());
    EXPECT_EQ(app->PortDialog().cboPort()->currentText(), board.PortPath());
    EXPECT_EQ(app->PortDialog().cboSpeed()->currentText(), QStringLiteral("115200"));
    app->PortDialog().cmdCancel()->click();
}

TEST_F(ProgramTest, WithoutABoardTheSearchIsShownAndTheMainWindowStillComes) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    EXPECT_TRUE(app->MainWindow().isVisible());
    EXPECT_EQ(app->PortDialog().windowTitle(), "Testing...");
    EXPECT_FALSE(app->PortDialog().isVisible());
    // The type query had no answer: its failure is reported, the caption stays unplugged.
    EXPECT_TRUE(app->MainWindow().windowTitle().endsWith(" unplugged"));
}

TEST_F(ProgramTest, UsbBoardIsTakenFirstWithABeep) {
    auto hid = std::make_unique<test::FakeHidBoard>(1);
    hid->Plug();
    auto app = Start(std::move(hid));
    EXPECT_TRUE(app->Link().HidLink());
    EXPECT_FALSE(app->Link().SerialLink());
    EXPECT_EQ(prompts.beeps, 1);
    EXPECT_EQ(app->MainWindow().windowTitle(),
              QString::fromStdString(VersionCaption()) + " Plugged via HID DAQ-Board type 1");
}

TEST_F(ProgramTest, AcquisitionListsTheRepetitionsTheAnalysisPublished) {
    const auto board = StartBoard({"--fast", "--reps", "5", "--pause", "0.3"});
    ASSERT_FALSE(options.port.isEmpty());
    auto app = Start();
    app->Test().MinShiftMm = 100;

    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 4));
    // Opening a recording now would mix it with the live set: refused, nothing asked.
    app->MainWindow().mnuFileApri()->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              QStringLiteral("Stop the acquisition before opening a recording."));
    EXPECT_TRUE(prompts.fileRequests.empty());
    EXPECT_TRUE(app->State().Acquiring);
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));

    const auto rows = app->GraphWindow().ValueRows();
    ASSERT_EQ(static_cast<int>(rows.size()), app->State().RepIndex - 1);
    const TextLocale locale = TextLocaleFrom(QLocale());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto k = static_cast<std::int32_t>(r + 1);
        EXPECT_EQ(rows[r], ValueRowOf(k, app->State().Repetitions[r + 1], locale)) << "row " << r;
    }
    // The stop while recording wrote both files and the set file to the program folder.
    ASSERT_TRUE(test::Settled(*app));
    const QStringList written = QDir(data.path()).entryList({"*.csv"}, QDir::Files);
    EXPECT_EQ(written.size(), 3) << written.join(", ").toStdString();
}

// A double click on START: the stop lands while the start still waits for the board's answers.
// It takes effect once the start is through, and "Open..." is refused meanwhile; the set
// recorded before is not written again as a new set's files.
TEST_F(ProgramTest, AStopPressedWhileTheStartWaitsStopsOnceStarted) {
    test::BoardSimProcess board({"--fast", "--reps", "3", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();
    app->Test().MinShiftMm = 100;
    Frm_cmd& panel = app->CommandPanel();
    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 2));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));
    const QStringList first = QDir(data.path()).entryList({"*.csv"}, QDir::Files);
    ASSERT_EQ(first.size(), 3);
    const std::int64_t firstSamples = app->State().SampleCount();
    // A board streaming as fast as it is read still has the set's tail on the line after the
    // stop; the user's next click comes after it has drained.
    QTest::qWait(300);

    bool stopDuringStart = false;
    QTimer::singleShot(0, [&] {
        stopDuringStart = app->Control().State() == ControlState::Starting;
        QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
        app->MainWindow().mnuFileApri()->trigger();
    });
    prompts.messages.clear();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    // Through the start, then through the stop it kept for later.
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] { return stopDuringStart && app->Control().State() == ControlState::Idle; }, 20000));
    EXPECT_FALSE(app->State().Acquiring);
    EXPECT_FALSE(panel.Button_start()->value());
    QStringList said;
    for (const auto& m : prompts.messages)
        said << m.text;
    ASSERT_EQ(said, QStringList{QStringLiteral("Stop the acquisition before opening a recording.")})
        << said.join("\n---\n").toStdString();
    EXPECT_TRUE(prompts.fileRequests.empty());
    // Whatever the stop wrote, it was not the earlier set again.
    ASSERT_TRUE(test::Settled(*app));
    EXPECT_NE(app->State().SampleCount(), firstSamples);
    for (const QString& name : QDir(data.path()).entryList({"*.csv"}, QDir::Files)) {
        if (first.contains(name))
            continue;
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_LT(file.readAll().count('\n'), firstSamples / 2) << name.toStdString();
    }

    // The board and the program agree: a new start runs as usual.
    QTest::qWait(300);
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_TRUE(app->State().Acquiring);
    EXPECT_TRUE(
        test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= 2; }, 30000));
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
}

// The time graph of a recorded set draws from its samples; switching the recording off in the
// middle leaves the graph showing all it showed and charting the rest of the set.
TEST_F(ProgramTest, RecordingSwitchedOffDuringASetStillChartsTheRest) {
    // On USB, where no backlog pauses the charting.
    sim::SquatSet set;
    set.reps = 40;
    set.pauseTopS = 0.3;
    auto hid = std::make_unique<test::FakeHidBoard>(1, sim::MotionProfile::Squats(set));
    hid->Plug();
    // The first few lifts, then the stream waits until the recording is off.
    test::FakeHidBoard& board = *hid;
    board.HoldStreamAt(board.ProfileReports() / 8);
    auto app = Start(std::move(hid));
    ASSERT_TRUE(app->Link().HidLink());
    app->Test().MinShiftMm = 100;
    app->GraphWindow().SwitchTimeGraph(true);
    const kit::Graph& time = *app->GraphWindow().Grafico()[0];
    auto charted = [&] { return time.plotData(kTimeSpeedPlot).size(); };

    Frm_cmd& panel = app->CommandPanel();
    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] { return app->GraphWindow().RowCount() >= 1 && app->State().Samples.size() > 300; },
        30000));
    const std::size_t recorded = app->State().Samples.size();
    ASSERT_GT(recorded, 100u);
    const std::size_t shown = charted();
    ASSERT_GT(shown, 100u);

    QTest::mouseClick(panel.Button_Memo(), Qt::LeftButton);
    ASSERT_FALSE(app->State().MemoOn);
    ASSERT_EQ(charted(), shown);
    const int rows = app->GraphWindow().RowCount();
    ASSERT_LT(rows, 30);
    board.ReleaseStream();
    ASSERT_TRUE(
        test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= rows + 2; }, 30000));
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    const std::size_t kept = app->State().Samples.size();
    EXPECT_LT(kept, recorded + 100);
    EXPECT_GT(charted(), kept + 100);  // the graph went on after the samples stopped
    // Where the graph drew from the samples (since the first lift's clear), it shows them
    // still.
    const kit::MinMaxEnvelope& data = time.plotData(kTimeSpeedPlot);
    for (std::size_t i = 0; i < shown; ++i) {
        ASSERT_EQ(data.x(i), app->State().Samples[i].Time) << i;
        ASSERT_EQ(data.y(i), app->State().Samples[i].Speed) << i;
    }
}

// The training log has the set as the panel showed it, timed from rest, and what the coach
// does to it after the stop: a repetition taken out by hand, the type saved on the panel.
TEST_F(ProgramTest, EditsAfterTheStopReachTheTrainingLog) {
    const auto board = StartBoard({"--fast", "--reps", "4", "--pause", "0.3"});
    ASSERT_FALSE(options.port.isEmpty());
    const QString uri = "sqlite:" + data.filePath("club.sqlite");
    options.logUri = uri;
    auto app = Start();
    ASSERT_NO_FATAL_FAILURE(ConfirmSetUp(*app));

    ASSERT_NO_FATAL_FAILURE(RecordSetOf(*app, 4));
    const std::vector<SetRow> rows = app->Insight().Set().Rows();
    ASSERT_GE(rows.size(), 4u);

    emit app->GraphWindow().countToggled(2);  // as the list's menu and key do
    ASSERT_FALSE(app->Insight().Set().Find(2)->valid);
    SetRatingEditor* rating = app->Insight().Panel().Rating();
    ASSERT_TRUE(rating->isEnabled());
    test::Control<QComboBox>(*rating, "cmbSetType")->setCurrentText("test");
    test::Control<QPushButton>(*rating, "btnSaveRating")->click();
    app->Log().WaitForIdle();

    LogStore store(QStringLiteral("look"));
    LogTarget target;
    QString error;
    ASSERT_TRUE(ParseLogUri(uri, &target, &error)) << error.toStdString();
    ASSERT_TRUE(store.Open(target, &error)) << error.toStdString();
    std::vector<SetListRow> listed;
    ASSERT_TRUE(store.ListSets({}, &listed, &error)) << error.toStdString();
    ASSERT_EQ(listed.size(), 1u);
    LoggedSet set;
    ASSERT_TRUE(store.ReadSet(listed[0].setId, &set, &error)) << error.toStdString();
    EXPECT_EQ(set.athlete, "Anna");
    EXPECT_EQ(set.setType, "test");
    ASSERT_EQ(set.repetitions.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.repetitions[i].number, rows[i].number);
        EXPECT_DOUBLE_EQ(set.repetitions[i].MeanVelocity(), rows[i].figures.meanVelocity);
        EXPECT_DOUBLE_EQ(*set.repetitions[i].rangeOfMotion, rows[i].figures.rangeOfMotion);
    }
    EXPECT_TRUE(set.repetitions[1].excluded);
    EXPECT_EQ(listed[0].figures.validRepetitions, static_cast<int>(rows.size()) - 1);
    EXPECT_DOUBLE_EQ(listed[0].figures.bestVelocity, app->Insight().Set().Best());
    EXPECT_NEAR(listed[0].figures.meanVelocity, app->Insight().Set().MeanOfMeans(), 1e-12);
}

TEST_F(ProgramTest, SetUpRecordStopAndReopenTheRecording) {
    test::BoardSimProcess board({"--fast", "--reps", "6", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();

    // A squat moves the athlete's body with the bar: its powers count it.
    ASSERT_NO_FATAL_FAILURE(ConfirmSetUp(*app, "72.5"));
    EXPECT_EQ(app->Test().AthleteName, "Anna");
    EXPECT_EQ(app->Test().Vmax, 1000);
    EXPECT_EQ(app->Test().BodyMassKg, 72.5f);
    EXPECT_EQ(app->Test().BodySharePct, 100);
    const QString athleteDir = data.filePath("Blue/Anna");
    EXPECT_EQ(QDir(app->Setup().AthleteDir).absolutePath(), QDir(athleteDir).absolutePath());

    Frm_cmd& panel = app->CommandPanel();
    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 4));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));
    const auto live = app->GraphWindow().ValueRows();
    const SetPanel& setPanel = app->Insight().Panel();
    auto panelTexts = [&] {
        return QStringList{setPanel.Loss()->text(),  setPanel.Velocity()->text(),
                           setPanel.Count()->text(), setPanel.BestAndMean()->text(),
                           setPanel.Power()->text(), setPanel.Mass()->text()};
    };
    const QStringList livePanel = panelTexts();
    EXPECT_EQ(livePanel[2], QStringLiteral("Rep %1").arg(live.size()));
    EXPECT_EQ(livePanel[5], "at 80 + 72.5 kg");

    // The athlete's folder has the samples, one line a listed repetition, and the set file.
    ASSERT_TRUE(test::Settled(*app));
    QStringList files = QDir(athleteDir).entryList({"*.csv"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(", ").toStdString();
    const auto setFile = std::find_if(files.begin(), files.end(),
                                      [](const QString& f) { return f.endsWith("_set.csv"); });
    ASSERT_NE(setFile, files.end());
    const QString setPath = athleteDir + "/" + *setFile;
    files.erase(setFile);
    const QString repetitions =
        athleteDir + "/" + *std::find_if(files.begin(), files.end(), [](const QString& f) {
            return f.startsWith("Squat_");
        });
    EXPECT_EQ(setPath, repetitions.chopped(4) + "_set.csv");
    QFile setCsv(setPath);
    ASSERT_TRUE(setCsv.open(QIODevice::ReadOnly));
    const QList<QByteArray> setLines = setCsv.readAll().split('\n');
    EXPECT_EQ(setLines.size(), 1 + static_cast<qsizetype>(live.size()) + 1 + 1);
    EXPECT_TRUE(setLines[setLines.size() - 2].startsWith("Set;"));
    // The notes start empty: the set line carries none until a coach writes some.
    {
        std::string reason;
        const auto line = ReadSetFileLine(PathBytes(setPath), &reason);
        ASSERT_TRUE(line) << reason;
        EXPECT_EQ(line->Field("Notes"), "") << setLines[setLines.size() - 2].toStdString();
        const auto written = ReadSetFile(PathBytes(setPath));
        ASSERT_TRUE(written);
        for (const SetRow& row : written->rows)
            EXPECT_DOUBLE_EQ(row.figures.massKg, 152.5) << row.number;
    }
    // The panel offers the stopped set for its type and rating, kept in that set file.
    SetRatingEditor* rating = setPanel.Rating();
    ASSERT_TRUE(rating->isEnabled());
    test::Control<QComboBox>(*rating, "cmbSetType")->setCurrentText("test");
    test::Control<QPushButton>(*rating, "btnSaveRating")->click();
    std::string reason;
    const auto ratedLine = ReadSetFileLine(PathBytes(setPath), &reason);
    ASSERT_TRUE(ratedLine) << reason;
    EXPECT_EQ(AnnotationOf(*ratedLine).type, SetType::Test);
    EXPECT_EQ(ratedLine->Field("Notes"), "");
    QFile repetitionsFile(repetitions);
    ASSERT_TRUE(repetitionsFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = repetitionsFile.readAll().split('\n');
    EXPECT_EQ(lines.size(), 2 + static_cast<qsizetype>(live.size()) + 1);  // the last is empty
    EXPECT_TRUE(lines[2].startsWith("Anna;Squat;80"));
    const QString samples =
        athleteDir + "/" + (files[0].startsWith("Squat_") ? files[1] : files[0]);

    // Reopening the samples file brings the same values list back.
    QTest::mouseClick(panel.Button_Reset(), Qt::LeftButton);
    EXPECT_EQ(app->GraphWindow().RowCount(), 0);
    EXPECT_EQ(setPanel.Count()->text(), "Rep 0");
    prompts.fileAnswers.push_back(samples);
    app->MainWindow().mnuFileApri()->trigger();
    ASSERT_TRUE(test::Settled(*app));
    EXPECT_EQ(app->GraphWindow().ValueRows(), live);
    // The panel as the live set left it, to the digit: the samples file keeps positions to the
    // millimetre only, so the figures come from the set's file beside it.
    EXPECT_EQ(panelTexts(), livePanel);

    // So does the repetitions file, with the set it names in the header; no time graph.
    prompts.fileAnswers.push_back(repetitions);
    app->MainWindow().mnuFileApri()->trigger();
    const auto reopened = app->GraphWindow().ValueRows();
    ASSERT_EQ(reopened.size(), live.size());
    for (std::size_t r = 0; r < live.size(); ++r) {
        for (std::size_t c = 0; c <= 13; ++c)
            EXPECT_EQ(reopened[r][c], live[r][c]) << "row " << r << " column " << c;
    }
    EXPECT_TRUE(prompts.messages.empty());
    auto* header = test::Control<QLabel>(app->MainWindow(), "Lbl_intestazione");
    EXPECT_EQ(header->text(), "Athlete: Anna    Load (Kg): 80.0    Exercise: Squat");
    EXPECT_EQ(test::Control<QLabel>(app->MainWindow(), "Lbl_intestazione1")->text(),
              "File: " + QFileInfo(repetitions).fileName());
    // The panel and the cut-off mark as the set file holds them, not "--".
    EXPECT_EQ(panelTexts(), livePanel);

    // "Save file As..." proposes the file's own place and name, under another set-up too.
    app->Test().AthleteName = "Bruno";
    prompts.fileAnswers.push_back(std::nullopt);
    app->MainWindow().mnuFileSalva_parziale()->trigger();
    ASSERT_FALSE(prompts.fileRequests.empty());
    EXPECT_EQ(QDir(prompts.fileRequests.back().folder).absolutePath(),
              QDir(athleteDir).absolutePath());
    EXPECT_EQ(prompts.fileRequests.back().fileName, QFileInfo(repetitions).fileName());
    app->Test().AthleteName = "Anna";

    // The set file itself opens its set; DATA RESET gives the header back to the set-up.
    QTest::mouseClick(panel.Button_Reset(), Qt::LeftButton);
    EXPECT_TRUE(header->text().startsWith("Athlete: Anna    Load (Kg): 80    Exercise: Squat"))
        << header->text().toStdString();
    EXPECT_TRUE(test::Control<QLabel>(app->MainWindow(), "Lbl_intestazione1")
                    ->text()
                    .startsWith("Max Speed (mm/s): "));
    prompts.fileAnswers.push_back(setPath);
    app->MainWindow().mnuFileApri()->trigger();
    EXPECT_EQ(app->GraphWindow().RowCount(), static_cast<int>(live.size()));
    EXPECT_EQ(panelTexts(), livePanel);
    EXPECT_EQ(test::Control<QLabel>(app->MainWindow(), "Lbl_intestazione1")->text(),
              "File: " + QFileInfo(repetitions).fileName());
    EXPECT_TRUE(prompts.messages.empty());

    // The athlete history opens on the set-up's athlete: one set, the samples file passed over.
    app->MainWindow().mnuStrumentiStorico()->trigger();
    auto* history = app->MainWindow().findChild<AthleteHistoryWindow*>();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(QDir(history->folder()).absolutePath(), QDir(athleteDir).absolutePath());
    ASSERT_EQ(history->shownSets().size(), 1u);
    EXPECT_EQ(history->shownSets()[0].repetitions, static_cast<int>(live.size()));
    EXPECT_TRUE(history->history().skipped.empty());

    // Starting again gives the header back to the set-up of the moment.
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    EXPECT_TRUE(header->text().startsWith("Athlete: Anna    Load (Kg): 80    Exercise: Squat"))
        << header->text().toStdString();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
}

// DATA STORAGE pressed in the middle of a set: the samples file begins where the repetition
// then in progress opened and says which it was, so "Open..." brings back every row as the set
// showed it, numbered as it was: those before the recording from the repetitions file beside
// it, the rest worked out again from the samples.
TEST_F(ProgramTest, ARecordingSwitchedOnDuringASetReopensWithItsRowsNumberedAsLive) {
    // In real time, so the press comes during the set whatever the machine's load.
    test::BoardSimProcess board({"--reps", "4", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();
    ASSERT_NO_FATAL_FAILURE(ConfirmSetUp(*app));
    Frm_cmd& panel = app->CommandPanel();
    ASSERT_NO_FATAL_FAILURE(StartSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 2));
    QTest::mouseClick(panel.Button_Memo(), Qt::LeftButton);
    ASSERT_TRUE(app->State().MemoOn);
    const std::int32_t first = app->State().FirstRecordedRepetition;
    ASSERT_GT(first, 1);
    ASSERT_TRUE(
        test::ProcessEventsUntil([&] { return app->GraphWindow().RowCount() >= 4; }, 60000));
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_TRUE(test::Settled(*app));
    const auto live = app->GraphWindow().ValueRows();
    ASSERT_EQ(live.size(), 4u);
    ASSERT_LT(first, 4);
    const SetPanel& setPanel = app->Insight().Panel();
    auto panelTexts = [&] {
        return QStringList{setPanel.Loss()->text(), setPanel.Velocity()->text(),
                           setPanel.Count()->text(), setPanel.BestAndMean()->text()};
    };
    const QStringList livePanel = panelTexts();

    const QString athleteDir = AthleteDir();
    QString samples, repetitions;
    for (const QString& name : CsvFilesIn(athleteDir)) {
        if (name.startsWith("Squat_") && !name.endsWith("_set.csv"))
            repetitions = athleteDir + "/" + name;
        else if (!name.startsWith("Squat_"))
            samples = athleteDir + "/" + name;
    }
    ASSERT_FALSE(samples.isEmpty());
    ASSERT_FALSE(repetitions.isEmpty());
    QFile samplesFile(samples);
    ASSERT_TRUE(samplesFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(samplesFile.readLine(),
              QStringLiteral("Tavr01;FirstRep;%1;\r\n").arg(first).toLatin1());
    samplesFile.close();

    auto reopen = [&] {
        QTest::mouseClick(panel.Button_Reset(), Qt::LeftButton);
        prompts.fileAnswers.push_back(samples);
        app->MainWindow().mnuFileApri()->trigger();
        return test::Settled(*app);
    };
    ASSERT_TRUE(reopen());
    EXPECT_EQ(app->GraphWindow().ValueRows(), live);
    EXPECT_EQ(panelTexts(), livePanel);
    EXPECT_TRUE(prompts.messages.empty());

    // Without its repetitions file the rows before the recording stand empty, noted as such;
    // those recorded are as live.
    ASSERT_TRUE(QFile::rename(repetitions, repetitions + ".away"));
    ASSERT_TRUE(reopen());
    const auto alone = app->GraphWindow().ValueRows();
    ASSERT_EQ(alone.size(), live.size());
    for (std::size_t r = 0; r < live.size(); ++r) {
        SCOPED_TRACE(r);
        if (static_cast<std::int32_t>(r) + 1 >= first) {
            EXPECT_EQ(alone[r], live[r]);
        } else {
            EXPECT_EQ(alone[r][0], live[r][0]);
            EXPECT_EQ(alone[r][ValuesTableModel::kNoteColumn], "before the recording");
        }
    }
    // The panel has the figures of what was recorded alone.
    EXPECT_EQ(setPanel.Count()->text(), QStringLiteral("Rep %1").arg(5 - first));
    EXPECT_EQ(app->State().FirstRecordedRepetition, first);
}

// A lift of the values list counts or not: a partial lift is greyed, X excludes or includes the
// row picked and the right button's menu does the same; the set panel counts what counts, the
// set file keeps the coach's choices, and a set reopened from it shows them and keeps new ones.
TEST_F(ProgramTest, TheValuesListExcludesAndIncludesRowsAndTheSetFileKeepsTheChoice) {
    // Three full squats and a half one between them, over USB.
    std::ostringstream csv;
    double t = 0, at = 500;
    auto move = [&](double to, double seconds) {
        for (int i = 1; i <= static_cast<int>(seconds * 1000); ++i) {
            const double s = i / (seconds * 1000);
            csv << t + seconds * s << ','
                << at + (to - at) * (1 - std::cos(std::numbers::pi * s)) / 2 << '\n';
        }
        t += seconds;
        at = to;
    };
    csv << "0,500\n";
    move(500, 2);
    for (const double bottom : {0.0, 350.0, 0.0, 0.0}) {
        move(bottom, bottom == 0 ? 1.2 : 0.6);
        move(bottom, 0.4);
        move(500, 1.0);
        move(500, 1.0);
    }
    std::string error;
    const auto profile = sim::MotionProfile::FromCsvText(csv.str(), "set", &error);
    ASSERT_TRUE(profile) << error;
    auto hid = std::make_unique<test::FakeHidBoard>(1, *profile);
    hid->Plug();
    auto app = Start(std::move(hid));
    ASSERT_TRUE(app->Link().HidLink());
    ASSERT_NO_FATAL_FAILURE(ConfirmSetUp(*app));
    Frm_grafici& graphs = app->GraphWindow();
    ValuesTableModel& model = *graphs.ValuesModel();
    ValuesTableView& table = *graphs.ValuesTable();
    const SetPanel& setPanel = app->Insight().Panel();
    auto greyed = [&](int row) { return !model.Counted(row); };
    auto pressX = [&](int row) {
        table.SelectRow(row);
        QTest::keyClick(&table, Qt::Key_X);
    };
    // The right button on a row: its menu names what a click does, and does it.
    auto menuOn = [&](int row, const QString& expected) {
        const QPoint pos = table.CellRect(row, 3).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, table.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(table.viewport(), &event);
        auto* menu = table.findChild<QMenu*>("ValuesListMenu");
        ASSERT_NE(menu, nullptr);
        auto* toggle = menu->findChild<QAction*>("mnuEscludiRipetizione");
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(), expected);
        EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::Key_X));
        toggle->trigger();
        menu->close();
        delete menu;
    };

    // What the list's titles and the panel say of where their phases begin and end.
    for (int c = 2; c <= 7; ++c)
        EXPECT_TRUE(graphs.Txt_dettaglio()[c]->toolTip().contains("faster than 20 mm/s")) << c;
    for (int c = 8; c <= 13; ++c)
        EXPECT_TRUE(graphs.Txt_dettaglio()[c]->toolTip().startsWith("Lowering: from the top")) << c;
    EXPECT_TRUE(graphs.Txt_dettaglio()[0]->toolTip().contains("Greyed: not counted"));
    auto* caption = setPanel.findChild<QLabel*>("VelocityCaption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Mean velocity, from rest");

    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return graphs.RowCount() >= 4; }, 30000));
    // Live: the half lift is greyed by the rule.
    EXPECT_EQ((std::vector<bool>{greyed(0), greyed(1), greyed(2), greyed(3)}),
              (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(setPanel.Count()->text(), "Rep 3 (1 not counted)");
    EXPECT_EQ(model.data(model.index(1, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    pressX(0);
    EXPECT_TRUE(greyed(0));
    EXPECT_EQ(setPanel.Count()->text(), "Rep 2 (2 not counted)");
    ASSERT_NO_FATAL_FAILURE(menuOn(1, "Include Repetition"));
    EXPECT_FALSE(greyed(1));
    ASSERT_NO_FATAL_FAILURE(menuOn(2, "Exclude Repetition"));
    EXPECT_TRUE(greyed(2));
    pressX(2);  // and back: included by hand now
    EXPECT_FALSE(greyed(2));
    EXPECT_EQ(setPanel.Count()->text(), "Rep 3 (1 not counted)");
    QTest::mouseClick(app->CommandPanel().Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_TRUE(test::Settled(*app));

    QString setPath;
    for (const QString& name : CsvFilesIn(AthleteDir()))
        if (name.endsWith("_set.csv"))
            setPath = AthleteDir() + "/" + name;
    ASSERT_FALSE(setPath.isEmpty());
    auto byHand = [&] {
        std::vector<std::optional<bool>> choices;
        if (const auto file = ReadSetFile(PathBytes(setPath)))
            for (const SetRow& row : file->rows)
                choices.push_back(row.validByHand);
        return choices;
    };
    using Choices = std::vector<std::optional<bool>>;
    EXPECT_EQ(byHand(), (Choices{false, true, true, std::nullopt}));

    // Reopened: the choices as written, and a new one kept in the file, its rating too.
    ASSERT_TRUE(AnnotateSetFile(PathBytes(setPath), {SetType::Test, 8.5, 1, "belt"}, &error))
        << error;
    QTest::mouseClick(app->CommandPanel().Button_Reset(), Qt::LeftButton);
    prompts.fileAnswers.push_back(setPath);
    app->MainWindow().mnuFileApri()->trigger();
    ASSERT_TRUE(test::Settled(*app));
    ASSERT_EQ(graphs.RowCount(), 4);
    EXPECT_EQ((std::vector<bool>{greyed(0), greyed(1), greyed(2), greyed(3)}),
              (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(setPanel.Count()->text(), "Rep 3 (1 not counted)");
    pressX(3);
    EXPECT_TRUE(greyed(3));
    EXPECT_EQ(byHand(), (Choices{false, true, true, false}));
    std::string reason;
    const auto line = ReadSetFileLine(PathBytes(setPath), &reason);
    ASSERT_TRUE(line) << reason;
    EXPECT_EQ(AnnotationOf(*line).type, SetType::Test);
    EXPECT_EQ(AnnotationOf(*line).tags, "belt");
    ASSERT_NO_FATAL_FAILURE(menuOn(0, "Include Repetition"));
    EXPECT_EQ(byHand(), (Choices{true, true, true, false}));
    QTest::mouseClick(app->CommandPanel().Button_Reset(), Qt::LeftButton);
    prompts.fileAnswers.push_back(setPath);
    app->MainWindow().mnuFileApri()->trigger();
    ASSERT_TRUE(test::Settled(*app));
    EXPECT_EQ((std::vector<bool>{greyed(0), greyed(1), greyed(2), greyed(3)}),
              (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(prompts.messages.empty());
}

class CountingTones : public ToneOutput {
  public:
    void Play(Tone tone) override { played.push_back(tone); }
    std::vector<Tone> played;
};

TEST_F(ProgramTest, AFatiguedSetReachesTheCutOffWithOneAlarm) {
    // Each lift 10 % slower: against the first listed one the loss is 0, 10, 19, 27 %...
    test::BoardSimProcess board({"--fast", "--reps", "6", "--pause", "0.3", "--fatigue", "10"});
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    CountingTones tones;
    Application::Seams seams;
    seams.prompts = &prompts;
    seams.ports = &ports;
    seams.hidBackend = std::make_unique<test::FakeHidBoard>();
    seams.tones = &tones;
    auto app = std::make_unique<Application>(options, std::move(seams));
    app->Main();
    ASSERT_TRUE(test::RunStartUp(*app));
    app->Test().MinShiftMm = 100;
    SetInsight& insight = app->Insight();
    EXPECT_FALSE(insight.Panel().isVisible());
    EXPECT_FALSE(insight.TonesAction()->isChecked());
    insight.PanelAction()->trigger();
    insight.TonesAction()->trigger();
    EXPECT_TRUE(insight.Panel().isVisible());

    ASSERT_NO_FATAL_FAILURE(StartSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 5));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));

    ASSERT_EQ(tones.played.size(), 6u);  // every lift, the first one included
    EXPECT_EQ(std::count(tones.played.begin(), tones.played.end(), Tone::CutOff), 1);
    EXPECT_EQ(tones.played[3], Tone::CutOff);
    EXPECT_TRUE(insight.Panel().Banner()->isVisible());
    EXPECT_EQ(insight.Panel().Banner()->text(), "Cut-off reached at rep 4: end the set");
    EXPECT_TRUE(insight.Marker().Visible());
    EXPECT_EQ(insight.Marker().X(), 4);  // on repetition 4 of the repetition graph
    // Laid out over the time graph: the values list stays uncovered.
    const QRect panel = insight.Panel().geometry();
    const QWidget* table = app->GraphWindow().ValuesTable();
    const QRect r(table->mapTo(app->MainWindow().ClientArea(), QPoint(0, 0)), table->size());
    EXPECT_FALSE(panel.intersects(r));
}

// The set panel of a fatiguing set streamed by the simulated board shows what
// `tavrix-analyze --insight` finds in the capture of the same stream, for the same set-up: each
// repetition's figures to the digit the tool writes, and the panel's texts from them.
TEST_F(ProgramTest, TheSetPanelShowsWhatTheAnalysisToolFindsInTheSetsCapture) {
    const QStringList set = {"--reps", "6", "--pause", "0.3", "--fatigue", "5"};
    const QString capture = data.filePath("set.bin");
    test::BoardSimProcess sim(set + QStringList{"--capture", capture});
    ASSERT_EQ(sim.WaitForExit(60000), 0) << sim.Diagnostics().toStdString();

    test::BoardSimProcess board(QStringList{"--fast"} + set);
    ASSERT_FALSE(board.PortPath().isEmpty());
    options.port = board.PortPath();
    auto app = Start();
    ASSERT_NO_FATAL_FAILURE(ConfirmSetUp(*app));
    app->Insight().PanelAction()->trigger();
    ASSERT_NO_FATAL_FAILURE(StartSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 6));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));

    const TestParameters& t = app->Test();
    auto number = [](double v) { return QString::number(v, 'g', 10); };
    QProcess tool;
    tool.start(QStringLiteral(TAVRIX_ANALYZE), {"--insight",
                                                "--locale",
                                                "C",
                                                "--board-type",
                                                "1",
                                                "--vmax",
                                                number(t.Vmax),
                                                "--upper",
                                                number(t.UpperLimitPct),
                                                "--lower",
                                                number(t.LowerLimitPct),
                                                "--min-shift",
                                                number(t.MinShiftMm),
                                                "--load",
                                                number(t.LoadKg),
                                                "--cutoff",
                                                number(t.VelocityLossCutoffPct),
                                                "--body-mass",
                                                number(t.BodyMassKg),
                                                "--body-share",
                                                number(t.BodySharePct),
                                                capture});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString expected = QString::fromLatin1(tool.readAllStandardOutput()).remove('\r');

    const SetTracker& shown = app->Insight().Display().Set();
    ASSERT_EQ(shown.Rows().size(), 6u);
    std::ostringstream table;
    WriteInsightTable(table, shown.Rows(), TextLocale::C(), "\n");
    EXPECT_EQ(QString::fromStdString(table.str()), expected);

    // The panel's texts, from the tool's lines.
    const QStringList lines = expected.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    const QStringList header = lines[0].split(';');
    auto field = [&](int row, const char* column) {
        return lines[row].split(';')[header.indexOf(QLatin1String(column))].toDouble();
    };
    const SetPanel& panel = app->Insight().Panel();
    EXPECT_EQ(panel.Count()->text(), "Rep 6");
    EXPECT_EQ(panel.Velocity()->text(), QString::number(field(6, "MeanVelocity"), 'f', 2) + " m/s");
    EXPECT_EQ(panel.Loss()->text(), QString::number(field(6, "VelocityLoss"), 'f', 1) + " %");
    EXPECT_EQ(panel.Power()->text().section(' ', 0, 0),
              QString::number(field(6, "MeanPower"), 'f', 0));
    double best = 0, sum = 0;
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(field(r, "CutOff"), r == 6 ? 1 : 0) << r;
        best = std::max(best, field(r, "MeanVelocity"));
        sum += field(r, "MeanVelocity");
    }
    EXPECT_EQ(panel.BestAndMean()->text(),
              QStringLiteral("Best %1  Mean %2 m/s")
                  .arg(QString::number(best, 'f', 2), QString::number(sum / 6, 'f', 2)));
    EXPECT_EQ(panel.Banner()->text(), "Cut-off reached at rep 6: end the set");

    // Every text whole, at the common window sizes: the captions, the count and the mass the
    // power is for are the longest.
    for (const QSize size : {QSize(1280, 800), QSize(1024, 700), QSize(1920, 1080)}) {
        app->MainWindow().resize(size);
        QApplication::sendPostedEvents();
        for (const char* name : {"LossCaption", "VelocityCaption", "Loss", "Velocity", "Count",
                                 "BestAndMean", "Power", "Banner"}) {
            const auto* label = panel.findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << name << " \"" << label->text().toStdString() << "\" at " << size.width() << "x"
                << size.height();
        }
    }
}

TEST_F(ProgramTest, TheCutOffIsSetPerTestFromTheSettingsMenu) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    app->Test().ExerciseId = "Squat";
    SetInsight& insight = app->Insight();
    for (const auto& [typed, kept] : {std::pair{25.0, 25.0f}, std::pair{0.0, 0.0f}}) {
        insight.CutoffAction()->trigger();
        auto* dialog = app->MainWindow().findChild<QInputDialog*>("CutoffDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->labelText().contains("Squat"));
        dialog->setDoubleValue(typed);
        dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(app->Test().VelocityLossCutoffPct, kept);
        EXPECT_EQ(CutoffStore(app->Setup()).CutoffFor("Squat"), kept);
    }
    // Another test keeps its own; the start of an acquisition takes the current test's.
    app->Test().ExerciseId = "Bench";
    insight.AcquisitionStarting();
    EXPECT_EQ(app->Test().VelocityLossCutoffPct, 20);
    app->Test().ExerciseId = "Squat";
    insight.AcquisitionStarting();
    EXPECT_EQ(app->Test().VelocityLossCutoffPct, 0);

    // A set-up names another test (no start since): the dialog offers that test's cut-off, not
    // the one still in force, and its OK leaves Squat's as it was.
    app->Test().ExerciseId = "Bench";
    insight.CutoffAction()->trigger();
    auto* dialog = app->MainWindow().findChild<QInputDialog*>("CutoffDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->labelText().contains("Bench"));
    EXPECT_EQ(dialog->doubleValue(), 20);
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CutoffStore(app->Setup()).CutoffFor("Bench"), 20);
    EXPECT_EQ(CutoffStore(app->Setup()).CutoffFor("Squat"), 0);
}

TEST_F(ProgramTest, ChildWindowsTileTheMainWindowAtEverySize) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    for (const QSize size : {QSize(1000, 700), QSize(1600, 1000)}) {
        app->MainWindow().resize(size);
        QCoreApplication::processEvents();
        const QWidget* client = app->MainWindow().ClientArea();
        const int w = client->width(), h = client->height();
        const QRect header = app->Header().geometry();
        const QRect graphs = app->GraphWindow().geometry();
        const QRect panel = app->CommandPanel().geometry();
        SCOPED_TRACE(w);
        // Header 12 %, graph window 75 %, command panel 13 % of the inner height, stacked.
        EXPECT_EQ(header.top(), 0);
        EXPECT_NEAR(header.height(), 0.12 * h, 1);
        EXPECT_NEAR(graphs.top(), header.bottom() + 1, 1);
        EXPECT_NEAR(graphs.height(), 0.75 * h, 1);
        EXPECT_NEAR(panel.top(), graphs.bottom() + 1, 1);
        EXPECT_NEAR(panel.height(), 0.13 * h, 1);
        for (const QRect& r : {header, graphs, panel}) {
            EXPECT_EQ(r.left(), 0);
            EXPECT_NEAR(r.width(), w, 1);
        }
        const auto buttons = app->CommandPanel().Buttons();
        EXPECT_NEAR(buttons[0]->width(), w / 9.0, 1);
        EXPECT_NEAR(buttons[8]->width(), w / 8.7, 1);
        EXPECT_LE(buttons[8]->geometry().right(), w);
    }
}

TEST_F(ProgramTest, ClosingWhileRecordingSwitchesRecordingOff) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    QTest::mouseClick(app->CommandPanel().Button_Memo(), Qt::LeftButton);
    ASSERT_TRUE(app->State().MemoOn);
    app->MainWindow().close();
    EXPECT_FALSE(app->State().MemoOn);
    EXPECT_FALSE(app->CommandPanel().Button_Memo()->value());
    EXPECT_TRUE(QDir(data.filePath("misure_auto")).exists());
    EXPECT_TRUE(QDir(data.path()).entryList({"*.csv"}, QDir::Files).isEmpty());
}

TEST_F(ProgramTest, ClosingDuringAnAcquisitionStopsTheBoardAndWritesTheRecording) {
    struct Case {
        const char* how;
        std::function<void(Frm_main&)> close;
    };
    const Case cases[] = {
        {"the close box", [](Frm_main& w) { w.close(); }},
        {"Exit", [](Frm_main& w) { w.mnuFileEsci()->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QSettings(QStringLiteral("Tavrix"), QStringLiteral("Tavrix")).clear();
        QTemporaryDir caseData;
        options.dataDir = caseData.path();
        test::BoardSimProcess board({"--fast", "--reps", "200", "--pause", "0.3"});
        ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
        options.port = board.PortPath();
        auto app = Start();
        ConfirmSetUp(*app);

        Frm_cmd& panel = app->CommandPanel();
        ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
        ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 3));
        c.close(app->MainWindow());
        // The window goes once the board has been told to stop and the set is written.
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return !app->MainWindow().isVisible(); }));

        EXPECT_FALSE(app->MainWindow().isVisible());
        EXPECT_FALSE(app->State().Acquiring);
        EXPECT_FALSE(panel.Button_start()->value());
        EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
        // The samples, repetitions and set files, in the athlete's folder; a row for every
        // listed repetition.
        EXPECT_EQ(CsvFilesIn(AthleteDir()).size(), 3)
            << CsvFilesIn(AthleteDir()).join(", ").toStdString();
        const auto lines = RepetitionLines(AthleteDir());
        EXPECT_EQ(lines.size(), 2 + app->GraphWindow().RowCount() + 1);  // the last is empty
        app.reset();

        // The board was told to stop: taken up again, it sends nothing beyond what was on the
        // line when the program let go of it.
        QSerialPort again(board.PortPath());
        ASSERT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
        test::ProcessEventsUntil([] { return false; }, 300);
        again.readAll();
        test::ProcessEventsUntil([] { return false; }, 500);
        again.waitForReadyRead(100);
        EXPECT_EQ(again.bytesAvailable(), 0);
    }
}

TEST_F(ProgramTest, UsbBoardUnpluggedDuringAnAcquisitionStopsItAndKeepsTheRecording) {
    sim::SquatSet set;
    set.reps = 40;
    set.pauseTopS = 0.3;
    auto hid = std::make_unique<test::FakeHidBoard>(1, sim::MotionProfile::Squats(set));
    test::FakeHidBoard& board = *hid;
    board.Plug();
    auto app = Start(std::move(hid));
    ASSERT_TRUE(app->Link().HidLink());
    ConfirmSetUp(*app);

    Frm_cmd& panel = app->CommandPanel();
    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 3));
    board.Unplug();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !app->State().Acquiring; }, 5000));

    EXPECT_FALSE(panel.Button_start()->value());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("DAQ Board on USB"));
    EXPECT_TRUE(prompts.messages[0].text.contains(test::FakeHidBoard::kBoardPath));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(app->MainWindow().windowTitle().endsWith(" Unplugged"));
    // Everything received is kept and written, as a stop writes it.
    const int rows = app->GraphWindow().RowCount();
    EXPECT_GE(rows, 3);
    EXPECT_GT(app->State().SampleCount(), 0);
    ASSERT_TRUE(test::Settled(*app));
    EXPECT_EQ(CsvFilesIn(AthleteDir()).size(), 3);  // samples, repetitions, set
    const auto lines = RepetitionLines(AthleteDir());
    ASSERT_EQ(lines.size(), 2 + rows + 1);
    EXPECT_TRUE(lines[2].startsWith("Anna;Squat;80"));

    // A start now says why it cannot be.
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    EXPECT_FALSE(app->State().Acquiring);
    EXPECT_FALSE(panel.Button_start()->value());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].text.contains("it was unplugged"));
    EXPECT_EQ(app->GraphWindow().RowCount(), rows);
}

TEST_F(ProgramTest, RefusedStartStaysAtStartAndSaysWhatToCheck) {
    options.port = data.filePath("no-such-port");
    auto app = Start();
    prompts.messages.clear();
    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    EXPECT_FALSE(app->State().Acquiring);
    EXPECT_FALSE(panel.Button_start()->value());
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString text = prompts.messages[0].text;
    EXPECT_TRUE(text.startsWith("Unplugged or turned-off device!")) << text.toStdString();
    for (const char* advice : {"switched on", "cable", "Comm. Port Param"})
        EXPECT_TRUE(text.contains(advice)) << advice;
}

TEST_F(ProgramTest, BoardSwitchedOnAfterStartUpIsAskedItsTypeAtTheStart) {
    QTemporaryDir dir;
    const QString link = dir.filePath("board");
    options.port = link;
    auto app = Start();  // nothing there yet: no type
    EXPECT_FALSE(app->Status().BoardType);
    prompts.messages.clear();

    // A type 2 board: one millimetre a count, where type 1 has 1.288.
    test::BoardSimProcess board(
        {"--type", "2", "--fast", "--reps", "4", "--depth", "400", "--link", link});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    app->Test().MinShiftMm = 100;
    Frm_cmd& panel = app->CommandPanel();
    QTest::mouseClick(panel.Button_start(), Qt::LeftButton);
    ASSERT_TRUE(test::SettleControl(*app));
    ASSERT_TRUE(app->State().Acquiring)
        << (prompts.messages.empty() ? std::string() : prompts.messages[0].text.toStdString());
    EXPECT_EQ(app->Status().BoardType, 2);
    EXPECT_FLOAT_EQ(app->Link().PositionScale, 1.0f);
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 2));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));
    // 400 mm lifts measure as 400 mm, not 1.288 times that.
    const RepetitionRecord& first = app->State().Repetitions[1];
    EXPECT_GT(first.ConcShift, 340);
    EXPECT_LT(first.ConcShift, 410);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProgramTest, WithoutTheSplashTheRememberedSetUpIsInForce) {
    {
        options.port = data.filePath("no-such-port");
        auto first = Start();
        prompts.messages.clear();  // no board on that port
        ConfirmSetUp(*first);
    }
    test::BoardSimProcess board({"--fast", "--reps", "4", "--pause", "0.3"});
    ASSERT_FALSE(board.PortPath().isEmpty()) << board.Diagnostics().toStdString();
    options.port = board.PortPath();
    auto app = Start();
    EXPECT_EQ(app->Test().AthleteName, "Anna");
    EXPECT_EQ(app->Test().ExerciseId, "Squat");
    EXPECT_EQ(app->Test().LoadKg, 80);
    EXPECT_EQ(app->Test().Vmax, 1000);
    const auto* header = app->Header().findChild<QLabel*>("Lbl_intestazione");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->text().contains("Anna")) << header->text().toStdString();
    EXPECT_TRUE(header->text().contains("Squat")) << header->text().toStdString();
    EXPECT_EQ(QDir(app->Setup().AthleteDir).absolutePath(), QDir(AthleteDir()).absolutePath());

    ASSERT_NO_FATAL_FAILURE(StartRecordedSet(*app));
    ASSERT_NO_FATAL_FAILURE(WaitForRows(*app, 2));
    ASSERT_NO_FATAL_FAILURE(StopSet(*app));
    const auto lines = RepetitionLines(AthleteDir());
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("Anna;Squat;80")) << lines[2].toStdString();
}

}  // namespace
}  // namespace tavrix
