#include "files/recording_opener.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "files/frm_progress.h"
#include "files/measurement_files.h"
#include "files/text_locale.h"
#include "graphs/frm_grafici.h"
#include "graphs/graph_designs.h"
#include "simulation/captures.h"
#include "support/scripted_prompts.h"

namespace tavrix {
namespace {

// One program's worth of data behind a graph window, as the application holds it.
struct Session {
    const TestParameters& test_;
    explicit Session(const TestParameters& test, const QString& folder, test::ScriptedPrompts& p)
        : test_(test), setup(folder) {
        window = std::make_unique<Frm_grafici>(test, acquisition, p, folder);
        acquisition.ShowOn(*window);
        window->resize(900, 500);
        window->show();
        UseBoardScales(link, ScalesForBoardType(1));
    }
    RecordingOpener Opener(const TestParameters& test, test::ScriptedPrompts& prompts,
                           std::function<void(const QString&, const QString&)> showOpenedSet = {}) {
        return RecordingOpener(RecordingOpenerServices{
            acquisition, samplingTime, test, *window, *window, prompts, locale,
            [this] {
                ++resets;
                acquisition.Reset();
                window->AcquisitionDataReset();
            },
            [this] { return setup.programFolder; }, nullptr, std::move(showOpenedSet)});
    }

    // A set in progress or shown: live plotting on, repetition 3 in progress.
    void ShowingASet() {
        acquisition.Begin();
        acquisition.LoadRepetitions(std::vector<RepetitionRecord>(4));
    }

    LinkState link;
    TextLocale locale = TextLocale::C();
    AcquisitionSession acquisition{link, test_, locale};
    const AcquisitionState& state = acquisition.State();
    SetupState setup;
    std::int32_t samplingTime = 7;
    int resets = 0;
    std::unique_ptr<Frm_grafici> window;
};

std::vector<std::uint8_t> Squats(int reps, bool hid) {
    sim::SquatSet set;
    set.reps = reps;
    set.depthMm = 500;
    set.concentricSpeed = 500;
    set.eccentricSpeed = 400;
    set.noiseMm = 0.6;
    const auto profile = sim::MotionProfile::Squats(set);
    return hid ? sim::HidCapture(profile, 1) : sim::SerialCapture(profile, 1);
}

class RecordingOpenerTest : public ::testing::Test {
  protected:
    RecordingOpenerTest() {
        test.AthleteName = "Anna";
        test.ExerciseId = "squat";
        test.Vmax = 500;
        test.UpperLimitPct = 110;
        test.LowerLimitPct = 90;
        test.MinShiftMm = 100;
    }

    // The board's stream through block processing into the window, as the receive
    // handlers hand it on.
    void Stream(Session& live, const std::vector<std::uint8_t>& bytes, bool hid) {
        live.link.Kind = hid ? LinkKind::Hid : LinkKind::Serial;
        live.acquisition.Begin();
        live.window->AcquisitionDataReset();
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        live.acquisition.ReplayCapture(in, live.link.Kind, [&](std::span<const ChartPoint> points) {
            live.window->ChartBlock(points);
        });
    }

    // A set recorded live with recording on, then saved as the stop saves it.
    QString Record(Session& live, int reps, bool hid) {
        live.acquisition.SetRecording(true);
        Stream(live, Squats(reps, hid), hid);
        MeasurementFilesWriter files(
            live.state, test, live.setup, [&] { return live.window->ValueRows(); }, prompts,
            QLocale::c());
        const QString path = dir.filePath("recording.csv");
        files.Save_Full_File_csv(path);
        return path;
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    TestParameters test;
    test::ScriptedPrompts prompts;
};

// The samples file keeps positions in whole millimetres and times in tenths of a
// millisecond, so a value may come back one unit off in the last digit the list shows (over
// HID, at 1.288 mm a count and 0.125 ms periods, a few do); everything else is the same.
void ExpectSameRows(const std::vector<ValueRow>& live, const std::vector<ValueRow>& reopened) {
    ASSERT_EQ(reopened.size(), live.size());
    for (std::size_t r = 0; r < live.size(); ++r) {
        EXPECT_EQ(reopened[r][0], live[r][0]);
        for (int c = 1; c <= 13; ++c) {
            const double a = std::stod(live[r][static_cast<std::size_t>(c)]);
            const double b = std::stod(reopened[r][static_cast<std::size_t>(c)]);
            const bool hundredths =
                live[r][static_cast<std::size_t>(c)].find('.') != std::string::npos;
            const double tolerance = hundredths ? 0.0101 : 1.0;
            EXPECT_NEAR(b, a, tolerance) << "row " << r << " column " << c;
        }
    }
}

TEST_F(RecordingOpenerTest, AReopenedRecordingListsTheRepetitionsItListedLive) {
    for (const bool hid : {false, true}) {
        SCOPED_TRACE(hid ? "recorded over hid" : "recorded over serial");
        Session live(test, dir.path(), prompts);
        const QString path = Record(live, 8, hid);
        const std::vector<ValueRow> liveRows = live.window->ValueRows();
        ASSERT_EQ(liveRows.size(), 8u);  // every lift, the first one included

        Session reopened(test, dir.path(), prompts);
        prompts.fileAnswers.push_back(path);
        EXPECT_EQ(reopened.Opener(test, prompts).mnuFileApri_Click(),
                  RecordingOpener::Kind::SamplesFile);
        EXPECT_EQ(reopened.resets, 1);
        ExpectSameRows(liveRows, reopened.window->ValueRows());
        EXPECT_EQ(reopened.state.RepIndex, live.state.RepIndex);
        EXPECT_EQ(reopened.state.Samples.size(), live.state.Samples.size());
        EXPECT_FALSE(reopened.state.LivePlot);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(prompts.fileRequests.back().folder, dir.path());

        // Saved again, the samples come out as they went in.
        MeasurementFilesWriter files(
            reopened.state, test, reopened.setup, [] { return std::vector<ValueRow>{}; }, prompts,
            QLocale::c());
        files.Save_Full_File_csv(dir.filePath("again.csv"));
        QFile a(path), b(dir.filePath("again.csv"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
}

// A samples file's time graph is drawn from the samples the session keeps of it, which the
// graph does not copy.
TEST_F(RecordingOpenerTest, AReopenedSamplesFileIsChartedFromTheSamplesItKeeps) {
    Session live(test, dir.path(), prompts);
    const QString path = Record(live, 4, false);
    Session reopened(test, dir.path(), prompts);
    reopened.window->Button_Tempo_ValueChanged(true);
    ASSERT_EQ(reopened.Opener(test, prompts).OpenFile(path), RecordingOpener::Kind::SamplesFile);
    const SampleStore& samples = reopened.acquisition.Samples();
    ASSERT_GT(samples.size(), 100u);
    for (const int plot : {kTimePositionPlot, kTimeSpeedPlot}) {
        const kit::MinMaxEnvelope& points = reopened.window->Grafico[0]->plotData(plot);
        // The reset's point at 0 first, as when the file's rows were charted one by one.
        ASSERT_EQ(points.size(), samples.size() + 1) << plot;
        EXPECT_EQ(points.x(0), 0);
        EXPECT_EQ(points.y(0), 0);
        for (const std::size_t i : {std::size_t{0}, samples.size() / 2, samples.size() - 1}) {
            EXPECT_EQ(points.x(i + 1), samples[i].Time);
            EXPECT_EQ(points.y(i + 1),
                      plot == kTimePositionPlot ? samples[i].Position : samples[i].Speed);
        }
    }
}

TEST_F(RecordingOpenerTest, RawCapturesReplayAsTheyWereStreamed) {
    for (const bool hid : {false, true}) {
        SCOPED_TRACE(hid ? "hid" : "serial");
        const auto bytes = Squats(4, hid);
        Session live(test, dir.path(), prompts);
        Stream(live, bytes, hid);
        ASSERT_EQ(live.window->ValueRows().size(), 4u);

        const QString path = Write(hid ? "set.hid" : "set.bin",
                                   QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size())));
        Session session(test, dir.path(), prompts);
        // The file's kind decides, not the link in use.
        session.link.Kind = hid ? LinkKind::Serial : LinkKind::Hid;
        session.acquisition.Begin();  // a set was being charted
        EXPECT_EQ(session.Opener(test, prompts).OpenFile(path),
                  hid ? RecordingOpener::Kind::HidCapture : RecordingOpener::Kind::SerialCapture);
        EXPECT_EQ(session.window->ValueRows(), live.window->ValueRows());
        EXPECT_EQ(session.state.ElapsedTime, live.state.ElapsedTime);
        EXPECT_FALSE(session.state.LivePlot);
    }
}

TEST_F(RecordingOpenerTest, SavedDataFilesResetAndTakeTheSamplingTime) {
    struct Case {
        const char* content;
        bool refused;
        std::int32_t samplingTime;
    } cases[] = {
        {"mazo01, 12\r\n1.5, 2.5\r\n", false, 12},
        {"  \"mazo01\" \n40\n", false, 40},
        {"mazo01,25\r\n", false, 25},
        {"mazo01, 30, 1.0, abc, 2.0\r\n", false, 30},
        {"MAZO01, 12\r\n", true, 7},
        {"other, 12\r\n", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        prompts.messages.clear();
        Session session(test, dir.path(), prompts);
        session.ShowingASet();
        EXPECT_EQ(session.Opener(test, prompts).OpenFile(Write("data.dat", c.content)),
                  c.refused ? RecordingOpener::Kind::None : RecordingOpener::Kind::DataFile);
        EXPECT_EQ(session.samplingTime, c.samplingTime);
        if (c.refused) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, QStringLiteral(" File non compatibile!"));
            EXPECT_EQ(session.resets, 0);
            EXPECT_EQ(session.state.RepIndex, 3);
        } else {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(session.resets, 1);
            EXPECT_EQ(session.state.RepIndex, 0);
            EXPECT_FALSE(session.state.LivePlot);
        }
    }
}

// Whatever is not one of the program's files or a capture named as one is refused before
// anything is reset: the set on screen is still there to be saved.
TEST_F(RecordingOpenerTest, AFileOfNoKnownKindIsRefusedAndTheSetStays) {
    const auto capture = Squats(3, false);
    const QByteArray binary(reinterpret_cast<const char*>(capture.data()),
                            static_cast<qsizetype>(capture.size()));
    const std::pair<const char*, QByteArray> files[] = {
        {"empty.dat", ""},
        {"empty.bin", ""},
        {"empty.hid", ""},
        {"stream.dat", binary},  // the board's bytes, but not named as a capture
        {"stream", binary},
        {"notes.txt", "Squat session, 12 December\r\n"},
        {"other.csv", "Date;Load;Reps\r\n12/12;80;5\r\n"},
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"near.csv", "Tavr01,\r\n"},
        {"near.dat", "mazo01x, 12\r\n"},
        {"upper.dat", "MAZO01, 12\r\n"},
    };
    Session session(test, dir.path(), prompts);
    session.acquisition.SetRecording(true);
    Stream(session, Squats(4, false), false);
    const std::vector<ValueRow> rows = session.window->ValueRows();
    ASSERT_EQ(rows.size(), 4u);
    const std::size_t samples = session.state.Samples.size();
    const std::int32_t repIndex = session.state.RepIndex;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        prompts.messages.clear();
        prompts.fileAnswers.push_back(Write(name, bytes));
        EXPECT_EQ(session.Opener(test, prompts).mnuFileApri_Click(), RecordingOpener::Kind::None);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, QStringLiteral(" File non compatibile!"));
        EXPECT_EQ(session.resets, 0);
        EXPECT_EQ(session.window->ValueRows(), rows);
        EXPECT_EQ(session.state.Samples.size(), samples);
        EXPECT_EQ(session.state.RepIndex, repIndex);
        EXPECT_EQ(session.samplingTime, 7);
    }
}

TEST_F(RecordingOpenerTest, ACancelledDialogChangesNothing) {
    Session session(test, dir.path(), prompts);
    session.ShowingASet();
    prompts.fileAnswers.push_back(std::nullopt);
    EXPECT_EQ(session.Opener(test, prompts).mnuFileApri_Click(), RecordingOpener::Kind::None);
    EXPECT_EQ(session.resets, 0);
    EXPECT_EQ(session.state.RepIndex, 3);
    EXPECT_TRUE(session.state.LivePlot);
    EXPECT_EQ(session.samplingTime, 7);
    EXPECT_TRUE(prompts.messages.empty());
}

// The progress window of the repetitions file: its bar runs to the last row.
TEST_F(RecordingOpenerTest, TheProgressWindowCountsTheRowsWritten) {
    struct Case {
        int rows;
        int maximum;  // 100 when left as it was
        int value;
    } cases[] = {{0, 100, 0}, {1, 100, 0}, {4, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        AcquisitionState state;
        state.Repetitions.resize(static_cast<std::size_t>(c.rows) + 2);
        SetupState setup(dir.path());
        Frm_progress progress;
        MeasurementFilesWriter files(
            state, test, setup,
            [&] { return std::vector<ValueRow>(static_cast<std::size_t>(c.rows), ValueRow{}); },
            prompts, QLocale::c());
        files.SetProgressWindow(&progress);
        files.Save_Data_File_csv(dir.filePath("reps.csv"));
        EXPECT_EQ(progress.Bar().maximum(), c.maximum);
        EXPECT_EQ(progress.Bar().value(), c.value);
        EXPECT_FALSE(progress.isVisible());
        EXPECT_EQ(files.lastWritten(), dir.filePath("reps.csv"));
    }
}

// "Save file As..." and then "Open..." on what it wrote: the list, its notes and the repetition
// graph come back; the file holds no samples, so the time graph stays as the reset left it.
TEST_F(RecordingOpenerTest, ARepetitionsFileComesBackIntoTheListAndTheRepetitionGraph) {
    test.LoadKg = 82.5f;
    Session live(test, dir.path(), prompts);
    Stream(live, Squats(6, false), false);
    const std::vector<ValueRow> liveRows = live.window->ValueRows();
    ASSERT_EQ(liveRows.size(), 6u);
    live.acquisition.SetNote(2, "knees in; slow");
    const QString path = dir.filePath("squat_260309_071503.csv");
    MeasurementFilesWriter files(
        live.state, test, live.setup, [&] { return live.window->ValueRows(); }, prompts,
        QLocale::c());
    files.Save_Data_File_csv(path);

    TestParameters other = test;  // the set-up of the moment names someone else
    other.AthleteName = "Bruno";
    Session reopened(other, dir.path(), prompts);
    QString caption, shownPath;
    auto opener = reopened.Opener(other, prompts, [&](const QString& c, const QString& p) {
        caption = c;
        shownPath = p;
    });
    EXPECT_EQ(opener.OpenFile(path), RecordingOpener::Kind::RepetitionsFile);
    EXPECT_EQ(reopened.resets, 1);
    EXPECT_EQ(caption, "Athlete: Anna    Load (Kg): 82.5    Exercise: squat");
    EXPECT_EQ(shownPath, path);
    EXPECT_TRUE(prompts.messages.empty());

    const std::vector<ValueRow> rows = reopened.window->ValueRows();
    ASSERT_EQ(rows.size(), liveRows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c <= 13; ++c)
            EXPECT_EQ(rows[r][c], liveRows[r][c]) << "row " << r << " column " << c;
    }
    EXPECT_EQ(rows[1][14], "knees in; slow");
    EXPECT_EQ(reopened.state.Repetitions[2].Note, "knees in; slow");
    const auto& repetitionGraph = reopened.window->Grafico[1]->plotData(2);
    ASSERT_EQ(repetitionGraph.size(), live.window->Grafico[1]->plotData(2).size());
    EXPECT_EQ(repetitionGraph.size(), 6u);
    // The file keeps the speed as the list shows it, in whole mm/s.
    EXPECT_NEAR(repetitionGraph.y(4), live.window->Grafico[1]->plotData(2).y(4), 0.5);
    EXPECT_LE(reopened.window->Grafico[0]->plotData(kTimeSpeedPlot).size(), 1u);

    // Saved again, every line but the date of writing is the same.
    MeasurementFilesWriter again(
        reopened.state, test, reopened.setup, [&] { return reopened.window->ValueRows(); }, prompts,
        QLocale::c());
    again.Save_Data_File_csv(dir.filePath("again.csv"));
    QFile a(path), b(dir.filePath("again.csv"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QByteArray first = a.readAll(), second = b.readAll();
    EXPECT_EQ(first.mid(first.indexOf('\n')), second.mid(second.indexOf('\n')));

    // A repetitions file damaged by hand is not taken for one.
    first.replace("knees in; slow;", "");
    const QString damaged = Write("damaged.csv", first);
    Session third(test, dir.path(), prompts);
    EXPECT_EQ(third.Opener(test, prompts).OpenFile(damaged), RecordingOpener::Kind::None);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, " File non compatibile!");
    EXPECT_EQ(third.resets, 0);
}

}  // namespace
}  // namespace tavrix
