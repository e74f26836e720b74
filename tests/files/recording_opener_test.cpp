/*
 * Tests RecordingOpener, which loads a chosen file into a graph window's session. It handles
 * samples files, repetitions files and set files written by MeasurementFilesWriter, data files
 * tagged mazo01, and board captures named .bin or .hid. Session wires an AcquisitionSession, a
 * Frm_grafici window and the opener's services as the application does, and counts resets so a
 * test can tell whether an open cleared the set on screen. Recordings are made by streaming
 * simulated squats through the session and saving them, then reopened and compared with what was
 * listed live. Long files open in slices from the event loop behind a modal progress dialog that
 * Cancel closes. A refused file leaves the session as it was, with one message.
 */
#include "files/recording_opener.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "engine/insight.h"
#include "files/frm_progress.h"
#include "files/measurement_files.h"
#include "files/text_locale.h"
#include "graphs/frm_grafici.h"
#include "graphs/graph_designs.h"
#include "simulation/captures.h"
#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

// One program's worth of data behind a graph window, as the application holds it.
struct Session {
    // Declared first, so it is bound before acquisition, which is built from it together with link
    // and locale, both also declared ahead of acquisition.
    const TestParameters& test_;
    explicit Session(const TestParameters& test, const QString& folder, test::ScriptedPrompts& p)
        : test_(test), setup(folder) {
        // The window is made in the body, after every member exists. The session is then set to
        // chart on it.
        window = std::make_unique<Frm_grafici>(test, acquisition, p, folder);
        acquisition.ShowOn(*window);
        window->resize(900, 500);
        window->show();
        UseBoardScales(link, ScalesForBoardType(1));
    }
    std::unique_ptr<RecordingOpener> Opener(
        const TestParameters& test, test::ScriptedPrompts& prompts,
        std::function<void(const QString&, const QString&)> showOpenedSet = {}) {
        // Services in order: the session, the sampling time a file may overwrite, the parameters,
        // the window twice, prompts, locale, the reset action, a source for the dialog's starting
        // folder, no parent widget, and the callback for a shown set.
        auto opener = std::make_unique<RecordingOpener>(RecordingOpenerServices{
            acquisition, samplingTime, test, *window, *window, prompts, locale,
            [this] {
                // Counted so tests can check that an open reset the set exactly once, or not at
                // all when it refused the file.
                ++resets;
                acquisition.Reset();
                window->AcquisitionDataReset();
            },
            [this] { return setup.programFolder; }, nullptr, std::move(showOpenedSet)});
        // Opened in one pass, as a file shorter than a slice is.
        opener->SetSliceBudgetMs(std::numeric_limits<int>::max());
        return opener;
    }

    // A set in progress or shown: live plotting on, repetition 3 in progress.
    void ShowingASet() {
        // Begin turns live plotting on. Four repetitions put RepIndex at 3, the values that a
        // refused or cancelled open must leave as they are.
        acquisition.Begin();
        acquisition.LoadRepetitions(std::vector<RepetitionRecord>(4));
    }

    LinkState link;
    TextLocale locale = TextLocale::C();
    AcquisitionSession acquisition{link, test_, locale};
    const AcquisitionState& state = acquisition.State();
    SetupState setup;
    // A value a data file overwrites. Tests check it stays 7 whenever a file is refused.
    std::int32_t samplingTime = 7;
    int resets = 0;
    std::unique_ptr<Frm_grafici> window;
};

// The same simulated squat motion, encoded as the board sends it over HID or over serial, so
// results by either link can be compared.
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
        // The link kind picks how ReplayCapture decodes the bytes.
        live.link.Kind = hid ? LinkKind::Hid : LinkKind::Serial;
        live.acquisition.Begin();
        // The window is cleared as at a live start, before any block arrives.
        live.window->AcquisitionDataReset();
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        // Each decoded block goes straight to the window, as the receive handlers pass it on.
        live.acquisition.ReplayCapture(in, live.link.Kind, [&](std::span<const ChartPoint> points) {
            live.window->ChartBlock(points);
        });
    }

    // A set recorded live with recording on, then saved as the stop saves it.
    QString Record(Session& live, int reps, bool hid) {
        // Recording on, so the session keeps the samples the samples file needs.
        live.acquisition.SetRecording(true);
        Stream(live, Squats(reps, hid), hid);
        // The writer lists the live window's rows. The path is given, so the clock's default
        // naming plays no part.
        MeasurementFilesWriter files(
            live.state, test, live.setup, [&] { return live.window->ValueRows(); }, prompts,
            QLocale::c());
        const QString path = dir.filePath("recording.csv");
        files.WriteSamplesFile(path);
        files.WaitForWrites();
        return path;
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // The QFile closes when it goes out of scope, so the file is complete before any test
        // opens it.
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
        // The index column must match exactly.
        EXPECT_EQ(reopened[r][0], live[r][0]);
        for (int c = 1; c <= 13; ++c) {
            const double a = std::stod(live[r][static_cast<std::size_t>(c)]);
            const double b = std::stod(reopened[r][static_cast<std::size_t>(c)]);
            // A value written with a decimal point may differ by 0.0101, one unit in the second
            // decimal. A whole number may differ by 1.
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
        // Record streams 8 repetitions, and each one must be listed.
        ASSERT_EQ(liveRows.size(), 8u);  // every lift, the first one included

        Session reopened(test, dir.path(), prompts);
        // The scripted dialog answers with the recording's path.
        prompts.fileAnswers.push_back(path);
        EXPECT_EQ(reopened.Opener(test, prompts)->OpenRecording(),
                  RecordingOpener::Kind::SamplesFile);
        // Exactly one reset, made before the file's data come in.
        EXPECT_EQ(reopened.resets, 1);
        ExpectSameRows(liveRows, reopened.window->ValueRows());
        EXPECT_EQ(reopened.state.RepIndex, live.state.RepIndex);
        EXPECT_EQ(reopened.state.Samples.size(), live.state.Samples.size());
        // The reopened set is not plotted live.
        EXPECT_FALSE(reopened.state.LivePlot);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(prompts.fileRequests.back().folder, dir.path());

        // Saved again, the samples come out as they went in.
        MeasurementFilesWriter files(
            reopened.state, test, reopened.setup, [] { return std::vector<ValueRow>{}; }, prompts,
            QLocale::c());
        files.WriteSamplesFile(dir.filePath("again.csv"));
        files.WaitForWrites();
        QFile a(path), b(dir.filePath("again.csv"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Byte for byte: reading the file and saving it again changes nothing.
        EXPECT_EQ(a.readAll(), b.readAll());
    }
}

// A samples file's time graph is drawn from the samples the session keeps of it, which the
// graph does not copy; a graph hidden while the file opens has them once TIME shows it.
TEST_F(RecordingOpenerTest, AReopenedSamplesFileIsChartedFromTheSamplesItKeeps) {
    Session live(test, dir.path(), prompts);
    const QString path = Record(live, 4, false);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "time graph shown" : "time graph hidden");
        Session reopened(test, dir.path(), prompts);
        // The time graph is hidden or shown before the open, to test both ways.
        reopened.window->SwitchTimeGraph(shown);
        ASSERT_EQ(reopened.Opener(test, prompts)->OpenFile(path),
                  RecordingOpener::Kind::SamplesFile);
        // Shown again, so its plot data can be read.
        reopened.window->SwitchTimeGraph(true);
        const SampleStore& samples = reopened.acquisition.Samples();
        ASSERT_GT(samples.size(), 100u);
        for (const int plot : {kTimePositionPlot, kTimeSpeedPlot}) {
            const kit::MinMaxEnvelope& points = reopened.window->Grafico()[0]->plotData(plot);
            // The reset's point at 0 first, as when the file's rows were charted one by one.
            ASSERT_EQ(points.size(), samples.size() + 1) << plot;
            EXPECT_EQ(points.x(0), 0);
            EXPECT_EQ(points.y(0), 0);
            for (const std::size_t i : {std::size_t{0}, samples.size() / 2, samples.size() - 1}) {
                // Point i + 1 is sample i, because point 0 is the reset's.
                EXPECT_EQ(points.x(i + 1), samples[i].Time);
                EXPECT_EQ(points.y(i + 1),
                          plot == kTimePositionPlot ? samples[i].Position : samples[i].Speed);
            }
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
        EXPECT_EQ(session.Opener(test, prompts)->OpenFile(path),
                  hid ? RecordingOpener::Kind::HidCapture : RecordingOpener::Kind::SerialCapture);
        // The replay gives the same rows and elapsed time as the live stream did, whatever link
        // was set.
        EXPECT_EQ(session.window->ValueRows(), live.window->ValueRows());
        EXPECT_EQ(session.state.ElapsedTime, live.state.ElapsedTime);
        EXPECT_FALSE(session.state.LivePlot);
    }
}

TEST_F(RecordingOpenerTest, SavedDataFilesResetAndTakeTheSamplingTime) {
    // Each case gives the file content, whether it is refused, and the sampling time expected
    // afterwards.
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
    // A lower-case mazo01 tag is accepted with or without quotes or spaces. The sampling time
    // after it may follow a comma or sit on the next line, and the rest of the line is ignored, as
    // "30, 1.0, abc, 2.0" shows. An upper-case tag or another word is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        prompts.messages.clear();
        Session session(test, dir.path(), prompts);
        session.ShowingASet();
        EXPECT_EQ(session.Opener(test, prompts)->OpenFile(Write("data.dat", c.content)),
                  c.refused ? RecordingOpener::Kind::None : RecordingOpener::Kind::DataFile);
        EXPECT_EQ(session.samplingTime, c.samplingTime);
        if (c.refused) {
            ASSERT_EQ(prompts.messages.size(), 1u);
            // The refusal is a fixed text, leading space included.
            EXPECT_EQ(prompts.messages[0].text, QStringLiteral(" File non compatibile!"));
            EXPECT_EQ(session.resets, 0);
            // RepIndex still 3 from ShowingASet shows that the set on screen was kept.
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
    // Empty files with each accepted extension, capture bytes under a name that is neither .bin
    // nor .hid, text and image files, and tags that only nearly match. Every one must be refused.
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
    // Recording is on, so there is a sample count that must survive every refusal.
    session.acquisition.SetRecording(true);
    Stream(session, Squats(4, false), false);
    const std::vector<ValueRow> rows = session.window->ValueRows();
    ASSERT_EQ(rows.size(), 4u);
    const std::size_t samples = session.state.Samples.size();
    const std::int32_t repIndex = session.state.RepIndex;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        prompts.messages.clear();
        // Each try queues one dialog answer, the file just written.
        prompts.fileAnswers.push_back(Write(name, bytes));
        // A fresh opener for each file. The same session keeps its set between tries.
        EXPECT_EQ(session.Opener(test, prompts)->OpenRecording(), RecordingOpener::Kind::None);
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
    // nullopt is a cancelled dialog: nothing is reset and no message shows.
    prompts.fileAnswers.push_back(std::nullopt);
    EXPECT_EQ(session.Opener(test, prompts)->OpenRecording(), RecordingOpener::Kind::None);
    EXPECT_EQ(session.resets, 0);
    EXPECT_EQ(session.state.RepIndex, 3);
    EXPECT_TRUE(session.state.LivePlot);
    EXPECT_EQ(session.samplingTime, 7);
    EXPECT_TRUE(prompts.messages.empty());
}

// A file longer than a slice is replayed from the event loop: the window's timers go on, the
// bar shows with Cancel, and what comes in is what a single pass brings. Cancel gives the
// file up and leaves nothing of it.
TEST_F(RecordingOpenerTest, ALongFileIsOpenedInSlicesAndCancelGivesItUp) {
    Session live(test, dir.path(), prompts);
    const QString samplesPath = Record(live, 30, false);
    const auto capture = Squats(30, true);
    const QString capturePath =
        Write("long.hid", QByteArray(reinterpret_cast<const char*>(capture.data()),
                                     static_cast<qsizetype>(capture.size())));
    for (const QString& path : {samplesPath, capturePath}) {
        SCOPED_TRACE(path.toStdString());
        Session whole(test, dir.path(), prompts);
        // An open in one pass gives the reference the sliced open must match.
        ASSERT_NE(whole.Opener(test, prompts)->OpenFile(path), RecordingOpener::Kind::None);
        ASSERT_GE(whole.window->ValueRows().size(), 20u);

        Session sliced(test, dir.path(), prompts);
        QWidget parent;
        parent.show();
        auto opener = std::make_unique<RecordingOpener>(
            RecordingOpenerServices{sliced.acquisition,
                                    sliced.samplingTime,
                                    test,
                                    *sliced.window,
                                    *sliced.window,
                                    prompts,
                                    sliced.locale,
                                    [&] {
                                        ++sliced.resets;
                                        sliced.acquisition.Reset();
                                        sliced.window->AcquisitionDataReset();
                                    },
                                    {},
                                    &parent});
        // A zero budget makes the opener yield to the event loop after each slice.
        opener->SetSliceBudgetMs(0);
        int completed = 0, ticks = 0;
        QObject::connect(opener.get(), &RecordingOpener::opened,
                         [&](RecordingOpener::Kind, bool done) { completed += done ? 1 : 100; });
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // A zero-interval timer ticks whenever the loop turns, which shows that the slices yield.
        timer.start(0);
        ASSERT_NE(opener->OpenFile(path), RecordingOpener::Kind::None);
        // OpenFile returns at once with the file's kind, while the file is still being read.
        EXPECT_TRUE(opener->Busy());
        EXPECT_EQ(completed, 0);
        auto* bar = parent.findChild<QDialog*>("OpenProgress");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(bar->isModal());
        // Turns the event loop until the open ends, for up to 60 seconds.
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return !opener->Busy(); }, 60000));
        timer.stop();
        EXPECT_EQ(completed, 1);
        EXPECT_GE(ticks, 1) << "the loop turned between slices";
        EXPECT_EQ(sliced.window->ValueRows(), whole.window->ValueRows());
        EXPECT_EQ(sliced.state.Samples.size(), whole.state.Samples.size());
        EXPECT_FALSE(sliced.state.LivePlot);
        // Deferred deletes are run before the test looks for the bar again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(parent.findChild<QDialog*>("OpenProgress"), nullptr) << "the bar has gone";

        // Again, cancelled from the bar after its first slice.
        completed = 0;
        const int resets = sliced.resets;
        ASSERT_NE(opener->OpenFile(path), RecordingOpener::Kind::None);
        ASSERT_TRUE(opener->Busy());
        bar = parent.findChild<QDialog*>("OpenProgress");
        ASSERT_NE(bar, nullptr);
        auto* cancel = bar->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        ASSERT_NE(cancel, nullptr);
        // The click ends the open before it returns: Busy is false and completed is 100 at once.
        cancel->click();
        EXPECT_FALSE(opener->Busy());
        EXPECT_EQ(completed, 100);
        EXPECT_EQ(sliced.resets, resets + 2);  // the open's, and the cancel's
        EXPECT_TRUE(sliced.window->ValueRows().empty());
        EXPECT_FALSE(sliced.state.LivePlot);
        QCoreApplication::processEvents();  // a slice still queued runs no more
        EXPECT_TRUE(sliced.window->ValueRows().empty());
    }
    EXPECT_TRUE(prompts.messages.empty());
}

// A set's own files, as the stop writes them: its samples, its repetitions and its figures
// in the set file. Reopened, the set panel gets the figures written, a set file opens its set,
// and a samples file is measured with the load its repetitions file names.
TEST_F(RecordingOpenerTest, ASetsOwnFilesBringBackItsFiguresAndItsLoad) {
    test.LoadKg = 120;
    Session live(test, dir.path(), prompts);
    live.acquisition.SetRecording(true);
    Stream(live, Squats(5, false), false);
    SetTracker set;
    // Figures for two repetitions, the second below the band, so the set file has something to
    // bring back.
    set.Add(1, {0.52, 0.55, 0.9, 610, 1200}, kInBand, 20);
    set.Add(2, {0.40, 0.41, 0.7, 470, 900}, kBelowBand, 20);
    MeasurementFilesWriter files(
        live.state, test, live.setup, [&] { return live.window->ValueRows(); }, prompts,
        QLocale::c(), [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)); });
    files.SetTrainingSet(&set);
    QStringList written;
    QObject::connect(&files, &MeasurementFilesWriter::fileWritten,
                     [&](const QString& path) { written << path; });
    files.SetStopped();
    files.SaveStoppedSet([] {});
    files.WaitForWrites();
    ASSERT_EQ(written.size(), 3);
    // The stop's save emits the paths in this order: samples, repetitions, set.
    const QString samplesPath = written[0], repetitionsPath = written[1], setPath = written[2];

    TestParameters other = test;  // the set-up of the moment: another load
    other.LoadKg = 60;
    for (const QString& path : {repetitionsPath, setPath}) {
        SCOPED_TRACE(path.toStdString());
        Session reopened(other, dir.path(), prompts);
        std::vector<SetRow> figures;
        QString shownPath;
        // Here the slot for set figures is filled, and the other trailing slots stay empty.
        auto services =
            RecordingOpenerServices{reopened.acquisition,
                                    reopened.samplingTime,
                                    other,
                                    *reopened.window,
                                    *reopened.window,
                                    prompts,
                                    reopened.locale,
                                    [&] { ++reopened.resets; },
                                    {},
                                    nullptr,
                                    [&](const QString&, const QString& p) { shownPath = p; },
                                    nullptr,
                                    {},
                                    [&](const std::vector<SetRow>& rows) { figures = rows; }};
        RecordingOpener withFigures(services);
        const auto kind = withFigures.OpenFile(path);
        EXPECT_EQ(kind, path == setPath ? RecordingOpener::Kind::SetFile
                                        : RecordingOpener::Kind::RepetitionsFile);
        // Whether the repetitions file or the set file is opened, the shown set's path is the
        // repetitions file.
        EXPECT_EQ(shownPath, repetitionsPath);
        EXPECT_EQ(reopened.window->ValueRows().size(), live.window->ValueRows().size());
        ASSERT_EQ(figures.size(), 2u);
        // The figures come from the set file as written: repetition 2's mean velocity of 0.40.
        EXPECT_DOUBLE_EQ(figures[1].figures.meanVelocity, 0.40);
        // The file holds the loss to one decimal, rounded half to even, so the check rounds the
        // tracker's value the same way.
        EXPECT_DOUBLE_EQ(figures[1].velocityLoss,
                         RoundHalfEven(set.Rows()[1].velocityLoss * 10) / 10);
        EXPECT_TRUE(figures[1].firstCutOff);
        // The colour is worked out from the band in the current parameters, not taken from the
        // file.
        EXPECT_EQ(figures[1].colour, BandColourOf(400, other));
    }

    // The samples file: the repetitions file beside it names the load.
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside);
        if (!beside) {
            // Moved to a name the opener does not look for, so no load can be found beside the
            // samples file.
            ASSERT_TRUE(QFile::rename(repetitionsPath, dir.filePath("elsewhere.txt")));
        }
        Session reopened(other, dir.path(), prompts);
        std::optional<float> load;
        QString caption;
        RecordingOpener opener(
            RecordingOpenerServices{reopened.acquisition,
                                    reopened.samplingTime,
                                    other,
                                    *reopened.window,
                                    *reopened.window,
                                    prompts,
                                    reopened.locale,
                                    [&] { ++reopened.resets; },
                                    {},
                                    nullptr,
                                    [&](const QString& c, const QString&) { caption = c; },
                                    nullptr,
                                    {},
                                    {},
                                    [&](float kg) { load = kg; }});
        opener.SetSliceBudgetMs(std::numeric_limits<int>::max());
        ASSERT_EQ(opener.OpenFile(samplesPath), RecordingOpener::Kind::SamplesFile);
        if (beside) {
            // The load comes from the repetitions file beside the samples file: 120, not the
            // set-up's 60.
            EXPECT_EQ(load, 120.0f);
            EXPECT_TRUE(caption.contains("Load (Kg): 120.0")) << caption.toStdString();
            EXPECT_TRUE(caption.contains(QFileInfo(repetitionsPath).fileName()))
                << caption.toStdString();
        } else {
            EXPECT_FALSE(load);
            // Without that file, the caption says the set-up's load is the one used.
            EXPECT_TRUE(caption.contains("Load (Kg): 60.0, the set-up's")) << caption.toStdString();
        }
    }

    // A set file without its repetitions file says what is missing and changes nothing.
    Session alone(other, dir.path(), prompts);
    prompts.messages.clear();
    // A set file without its repetitions file is refused, with one message naming that file, and
    // nothing is reset.
    EXPECT_EQ(alone.Opener(other, prompts)->OpenFile(setPath), RecordingOpener::Kind::None);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains(QFileInfo(repetitionsPath).fileName()));
    EXPECT_EQ(alone.resets, 0);
}

// "Save file As..." and then "Open..." on what it wrote: the list, its notes and the repetition
// graph come back; the file holds no samples, so the time graph stays as the reset left it.
TEST_F(RecordingOpenerTest, ARepetitionsFileComesBackIntoTheListAndTheRepetitionGraph) {
    test.LoadKg = 82.5f;
    Session live(test, dir.path(), prompts);
    Stream(live, Squats(6, false), false);
    const std::vector<ValueRow> liveRows = live.window->ValueRows();
    ASSERT_EQ(liveRows.size(), 6u);
    // The note holds a semicolon, the file's separator, to check that it comes back whole.
    // Repetition index 2 shows on list row 1.
    live.acquisition.SetNote(2, "knees in; slow");
    const QString path = dir.filePath("squat_260309_071503.csv");
    MeasurementFilesWriter files(
        live.state, test, live.setup, [&] { return live.window->ValueRows(); }, prompts,
        QLocale::c());
    files.WriteRepetitionsFile(path);
    files.WaitForWrites();

    TestParameters other = test;  // the set-up of the moment names someone else
    other.AthleteName = "Bruno";
    Session reopened(other, dir.path(), prompts);
    QString caption, shownPath;
    auto opener = reopened.Opener(other, prompts, [&](const QString& c, const QString& p) {
        caption = c;
        shownPath = p;
    });
    EXPECT_EQ(opener->OpenFile(path), RecordingOpener::Kind::RepetitionsFile);
    EXPECT_EQ(reopened.resets, 1);
    // The caption names the file's athlete and load, not Bruno from the set-up in force.
    EXPECT_EQ(caption, "Athlete: Anna    Load (Kg): 82.5    Exercise: squat");
    EXPECT_EQ(shownPath, path);
    EXPECT_TRUE(prompts.messages.empty());

    const std::vector<ValueRow> rows = reopened.window->ValueRows();
    ASSERT_EQ(rows.size(), liveRows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Columns 0 to 13 must match exactly. Column 14, the note, is checked on its own below.
        for (std::size_t c = 0; c <= 13; ++c)
            EXPECT_EQ(rows[r][c], liveRows[r][c]) << "row " << r << " column " << c;
    }
    EXPECT_EQ(rows[1][14], "knees in; slow");
    EXPECT_EQ(reopened.state.Repetitions[2].Note, "knees in; slow");
    // Plot 2 of the second graph is the repetition graph, with one point for each of the six
    // repetitions.
    const auto& repetitionGraph = reopened.window->Grafico()[1]->plotData(2);
    ASSERT_EQ(repetitionGraph.size(), live.window->Grafico()[1]->plotData(2).size());
    EXPECT_EQ(repetitionGraph.size(), 6u);
    // The file keeps the speed as the list shows it, in whole mm/s.
    EXPECT_NEAR(repetitionGraph.y(4), live.window->Grafico()[1]->plotData(2).y(4), 0.5);
    // The file holds no samples, so the time-speed plot keeps at most the reset's point.
    EXPECT_LE(reopened.window->Grafico()[0]->plotData(kTimeSpeedPlot).size(), 1u);

    // Saved again, every line but the date of writing is the same.
    MeasurementFilesWriter again(
        reopened.state, test, reopened.setup, [&] { return reopened.window->ValueRows(); }, prompts,
        QLocale::c());
    again.WriteRepetitionsFile(dir.filePath("again.csv"));
    again.WaitForWrites();
    QFile a(path), b(dir.filePath("again.csv"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QByteArray first = a.readAll(), second = b.readAll();
    // The files are compared from the first line break on, which skips the line holding the date
    // of writing.
    EXPECT_EQ(first.mid(first.indexOf('\n')), second.mid(second.indexOf('\n')));

    // A repetitions file damaged by hand is not taken for one.
    first.replace("knees in; slow;", "");
    const QString damaged = Write("damaged.csv", first);
    Session third(test, dir.path(), prompts);
    EXPECT_EQ(third.Opener(test, prompts)->OpenFile(damaged), RecordingOpener::Kind::None);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, " File non compatibile!");
    EXPECT_EQ(third.resets, 0);
}

}  // namespace
}  // namespace tavrix
