/*
 * Tests MeasurementFilesWriter, which writes a set's samples file and its repetitions file, plus a
 * set-figures file beside them when a training set is attached. The fixture gives the writer its
 * acquisition state, test parameters, set-up, a row source, scripted prompts, the C locale and a
 * fixed clock, so file names and contents can be compared byte for byte. Writes finish in the
 * background: each test calls WaitForWrites before it reads lastWritten or the files. A failure or
 * an empty recording shows up as a prompt message instead of a file. SetStopped fixes what the
 * later save of the stopped set writes, whatever the fixture changes afterwards.
 */
#include "files/measurement_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "engine/text_format.h"
#include "support/machine_pause_watch.h"
#include "support/scripted_prompts.h"

namespace tavrix {
namespace {

class MeasurementFilesTest : public ::testing::Test {
  protected:
    // The set-up is built on the temporary folder, which becomes the place files go while no
    // AthleteDir is set.
    MeasurementFilesTest() : setup(dir.path()) {
        test.AthleteName = "Anna";
        test.ExerciseId = "squat";
        test.LoadKg = 80;
        // Two samples give the samples file a body. The three repetitions carry a note on index 1,
        // the same text as the last column of the list row below.
        state.Samples.push_back({100, 0.01f, 0.01f, 500});
        state.Samples.push_back({105, 0.01f, 0.02f, 500});
        state.Repetitions.resize(3);
        state.Repetitions[1].Note = "fine";
    }

    // Built only after a test has changed the fixture. The row source and the clock are lambdas
    // over the fixture, so later changes to rows or now reach the writer unless a stop has fixed
    // the set.
    std::unique_ptr<MeasurementFilesWriter> Writer() {
        return std::make_unique<MeasurementFilesWriter>(
            state, test, setup, [this] { return rows; }, prompts, QLocale::c(),
            [this] { return now; });
    }

    // Reads the whole file. A path that cannot be opened gives an empty array, so the content
    // checks fail instead of crashing.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    SetupState setup;
    AcquisitionState state;
    TestParameters test;
    test::ScriptedPrompts prompts;
    // One list row of fifteen text columns, the last being the note. The repetitions file copies
    // these, with the fourth column reformatted: 500 becomes 500.00.
    std::vector<ValueRow> rows{{"1", "0.00", "1.00", "500", "500", "800", "0.25", "195", "1.25",
                                "-495", "-396", "-500", "0.50", "300", "fine"}};
    // A fixed moment makes every file name and date line predictable.
    QDateTime now{QDate(2026, 12, 13), QTime(9, 5, 7)};
};

TEST_F(MeasurementFilesTest, WithoutANameBothFilesGoToTheAthletesFolder) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    files.WriteSamplesFile({});
    files.WaitForWrites();
    // No ":" in a name, which the file systems of USB sticks refuse.
    const QString samples = dir.filePath("Team/Anna/2026  Dec 13  9-05-7.csv");
    EXPECT_EQ(files.lastWritten(), samples);
    // The samples file is a tag line, then a header, then one row per sample. Each row holds the
    // time to four decimals, then the position, each line ending in CR LF.
    EXPECT_TRUE(Read(samples).startsWith("Tavr01;\r\nTime;Position;Speed;dt\r\n0.0100;100;"));

    files.WriteRepetitionsFile({});
    files.WaitForWrites();
    // The repetitions name is the exercise followed by the moment as two-digit year, month and
    // day, then zero-padded hours, minutes and seconds joined by dashes. The samples name above
    // spells the month and leaves the hour and seconds unpadded.
    const QString repetitions = dir.filePath("Team/Anna/squat_261213_09-05-07.csv");
    EXPECT_EQ(files.lastWritten(), repetitions);
    const QByteArray text = Read(repetitions);
    // The first line holds the date with spaces, then the time with colons where only the minutes
    // are zero-padded.
    EXPECT_TRUE(text.startsWith("13 12 2026;9:05:7;\r\n"))
        << text.toStdString();  // inside: as ever
    // The athlete line is athlete, exercise and the load to one decimal. The list row follows, its
    // index padded with spaces and its fourth column given two decimals.
    EXPECT_TRUE(text.contains("Anna;squat;80.0; 1 ;0.00;1.00;500.00;")) << text.toStdString();
    EXPECT_TRUE(text.contains(";fine;\r\n"));
    // A write that succeeds shows no message at all.
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MeasurementFilesTest, BeforeASetUpTheProgramFolderTakesThem) {
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    files.WriteSamplesFile({});
    files.WaitForWrites();
    // With no AthleteDir, the file goes to the folder the set-up was built on.
    EXPECT_EQ(QFileInfo(files.lastWritten()).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST_F(MeasurementFilesTest, DefaultNamesStayInTheFolderAndHoldWhatAUsbStickTakes) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    // Each exercise pairs with the name expected. Slashes become spaces, so the name cannot climb
    // out of the folder, while the dots are kept. Colon, ?, *, <, >, | and the double quote each
    // become a dash, so "Squat: 3/4" gives "Squat- 3 4".
    const std::pair<const char*, const char*> exercises[] = {
        {"../up", ".. up_261213_09-05-07.csv"},
        {"Squat: 3/4", "Squat- 3 4_261213_09-05-07.csv"},
        {"why?*<>|\"", "why------_261213_09-05-07.csv"},
    };
    for (const auto& [exercise, name] : exercises) {
        SCOPED_TRACE(exercise);
        test.ExerciseId = exercise;
        // A fresh writer for each case. DefaultRepetitionsPath only proposes a path and writes
        // nothing, so no wait is needed.
        const auto files = Writer();
        const QFileInfo path(files->DefaultRepetitionsPath());
        EXPECT_EQ(path.absolutePath(), QDir(dir.filePath("Team/Anna")).absolutePath());
        EXPECT_EQ(path.fileName(), name);
    }
}

TEST_F(MeasurementFilesTest, NothingRecordedIsSaidInsteadOfAFileOfHeaders) {
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    // With recording off, the check passes and says nothing, even with samples held.
    EXPECT_TRUE(files.SamplesToSave());
    EXPECT_TRUE(prompts.messages.empty());

    state.SetRecording(true);  // switched on, nothing received yet
    // Once recording is on and nothing has come in, the check fails and gives one message naming
    // DATA STORAGE, so no file of headers alone is written.
    EXPECT_FALSE(files.SamplesToSave());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("No samples were recorded"));
    EXPECT_TRUE(prompts.messages[0].text.contains("DATA STORAGE"));
}

TEST_F(MeasurementFilesTest, TheEndOfARecordingPutsTheSetFileBesideTheRepetitions) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    setup.Notes = QString::fromUtf8("belt on\ncaf\u00e9 break");
    SetTracker set;
    // Repetition 2's velocity falls from 0.8 to 0.6, a loss of (0.8 − 0.6) / 0.8 = 25 %. That is
    // past the 20 given, so its CutOff column below reads 1, while repetition 1 reads 0.
    set.Add(1, {0.8, 0.85, 1.5, 640, 1500}, kInBand, 20);
    set.Add(2, {0.6, 0.62, 1.1, 470, 1100}, kBelowBand, 20);
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    files.SetTrainingSet(&set);

    files.WriteRepetitionsFile({});
    files.WaitForWrites();
    const QString setFile = dir.filePath("Team/Anna/squat_261213_09-05-07_set.csv");
    // The Set line averages the means: (0.8 + 0.6) / 2 = 0.700 and (640 + 470) / 2 = 555.0. The
    // peaks take the larger value, 1.500 and 1500.0, and the velocity loss the largest, 25.0. The
    // notes have their line break turned into a space, and é is written as the single byte E9
    // rather than as UTF-8.
    EXPECT_EQ(Read(setFile),
              QByteArray("Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;"
                         "PeakPower;VelocityLoss;CutOff;Notes;ConcentricDuration;RangeOfMotion;"
                         "EccentricDuration;EccentricMeanVelocity;Valid;ValidByHand;MassKg\r\n"
                         "1;0.800;0.850;1.500;640.0;1500.0;0.0;0;;0.000;0;0.000;0.000;1;;0.0\r\n"
                         "2;0.600;0.620;1.100;470.0;1100.0;25.0;1;;0.000;0;0.000;0.000;1;;0.0\r\n"
                         "Set;0.700;0.735;1.500;555.0;1500.0;25.0;1;belt on caf\xE9 break;"
                         "0.000;0;0.000;0.000;;;0.0\r\n"));
    EXPECT_TRUE(prompts.messages.empty());

    // A file saved under a chosen name is only the file asked for.
    const QString chosen = dir.filePath("chosen.csv");
    files.WriteRepetitionsFile(chosen);
    files.WaitForWrites();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(dir.filePath("chosen_set.csv")));
}

TEST_F(MeasurementFilesTest, AFailureIsShownWithItsReason) {
    // A plain file named "file" stands where a folder is needed, so file/inside.csv cannot be
    // created.
    QFile blocker(dir.filePath("file"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    files.WriteSamplesFile(dir.filePath("file/inside.csv"));
    files.WaitForWrites();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("file/inside.csv"))
        << prompts.messages[0].text.toStdString();
    // A failed write leaves lastWritten empty, and its one message names the path it could not
    // write.
    EXPECT_EQ(files.lastWritten(), QString());
}

// What a coach does right after a stop (DATA RESET, the next START, another set-up, a file
// opened) changes everything the writer reads: the files still hold the stopped set.
TEST_F(MeasurementFilesTest, TheStoppedSetIsWrittenAsItStoodAtTheStop) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    setup.Notes = "heavy day";
    SetTracker set;
    set.Add(1, {0.8, 0.85, 1.5, 640, 1500}, kInBand, 20);
    // Recording is on with one sample pushed, so the stopped set has samples to save.
    state.SetRecording(true);
    state.Samples.push_back({100, 0.01f, 0.01f, 500});
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    files.SetTrainingSet(&set);
    QStringList written;
    QObject::connect(&files, &MeasurementFilesWriter::fileWritten,
                     [&](const QString& path) { written << path; });

    // The stop fixes the set here. Everything changed below belongs to the next set and must not
    // reach the stopped set's files.
    files.SetStopped();
    // The next set begins before the files are asked for.
    state.ResetAcquisitionData();
    state.Samples.push_back({7, 0.001f, 0.001f, 1});
    rows.clear();
    set.Clear();
    test.AthleteName = "Bruno";
    test.ExerciseId = "bench";
    test.LoadKg = 60;
    setup.AthleteDir = dir.filePath("Team/Bruno");
    setup.Notes = "other notes";
    // Five minutes later, so a name built from the clock at save time would differ from the
    // stop's.
    now = now.addSecs(300);

    files.SaveStoppedSet([] {});
    // The save runs in the background: Busy stays true until WaitForWrites returns.
    EXPECT_TRUE(files.Busy());
    files.WaitForWrites();
    EXPECT_FALSE(files.Busy());
    EXPECT_TRUE(prompts.messages.empty());
    const QString folder = dir.filePath("Team/Anna/");
    // Three files in this order, samples, repetitions and set file, all in Anna's folder and named
    // with the stop's time.
    EXPECT_EQ(written, QStringList({folder + "2026  Dec 13  9-05-7.csv",
                                    folder + "squat_261213_09-05-07.csv",
                                    folder + "squat_261213_09-05-07_set.csv"}));
    // Only the sample pushed before the stop is written. The {7, ...} sample pushed after the
    // reset is absent.
    EXPECT_EQ(Read(written[0]), QByteArray("Tavr01;\r\nTime;Position;Speed;dt\r\n"
                                           "0.0100;100;500.0000;0.01000\r\n"));
    EXPECT_TRUE(Read(written[1]).contains("Anna;squat;80.0; 1 ;0.00;1.00;500.00;"));
    const QByteArray setText = Read(written[2]);
    EXPECT_TRUE(setText.contains("\r\n1;0.800;")) << setText.toStdString();
    EXPECT_TRUE(setText.contains("\r\nSet;")) << setText.toStdString();
    EXPECT_TRUE(setText.contains(";heavy day;")) << setText.toStdString();
    // Bruno's folder was never created, so nothing was written from the later set-up.
    EXPECT_FALSE(QDir(dir.filePath("Team/Bruno")).exists());
}

// A set stopped with DATA STORAGE off is kept for "Save file As..." until the data are reset,
// and saved then with the time it was done, not the time of the save.
TEST_F(MeasurementFilesTest, AnUnrecordedStopIsSavedWithItsOwnTime) {
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    QList<bool> told;
    QObject::connect(&files, &MeasurementFilesWriter::stoppedSetUnsavedChanged,
                     [&](bool unsaved) { told << unsaved; });
    // Stopping while recording is off marks the set unsaved and signals true.
    files.SetStopped();
    EXPECT_TRUE(files.StoppedSetUnsaved());
    now = now.addSecs(3600);
    // An hour later, the proposed name still carries the stop's time.
    const QString proposed = files.DefaultRepetitionsPath();
    EXPECT_TRUE(proposed.endsWith("/squat_261213_09-05-07.csv")) << proposed.toStdString();
    files.WriteRepetitionsFile(dir.filePath("kept.csv"));
    files.WaitForWrites();
    EXPECT_TRUE(Read(dir.filePath("kept.csv")).startsWith("13 12 2026;9:05:7;\r\n"));
    // Writing the repetitions file under any name counts as saving the stopped set, and signals
    // false.
    EXPECT_FALSE(files.StoppedSetUnsaved());

    files.SetStopped();
    // A reset drops the unsaved set. The proposal then uses the clock's current time, an hour on,
    // so 09-05-07 becomes 10-05-07.
    files.DataReset();
    EXPECT_FALSE(files.StoppedSetUnsaved());
    EXPECT_TRUE(files.DefaultRepetitionsPath().endsWith("/squat_261213_10-05-07.csv"));
    // The flag signals once for each change: stop, save, stop, reset.
    EXPECT_EQ(told, QList<bool>({true, false, true, false}));
}

// A repetitions file brought back is saved as its own set: its athlete, exercise, load and
// date, proposed beside it under its name, whatever the set-up in force says.
TEST_F(MeasurementFilesTest, AShownFilesSetIsSavedUnderItsOwnNames) {
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    ShownSetIdentity shown;
    shown.athlete = "Carl";
    shown.exercise = "deadlift";
    shown.loadKg = 142.5f;
    shown.when = QDateTime(QDate(2026, 3, 9), QTime(7, 15, 3));
    shown.folder = dir.filePath("Red/Carl");
    shown.fileName = "deadlift_260309_07-15-03.csv";
    // ShowSet makes the shown file's identity win over the set-up for the default folder, the name
    // and the header lines.
    files.ShowSet(shown);
    EXPECT_EQ(files.DefaultFolder(), dir.filePath("Red/Carl"));
    EXPECT_EQ(files.DefaultRepetitionsPath(),
              dir.filePath("Red/Carl/deadlift_260309_07-15-03.csv"));
    files.WriteRepetitionsFile(dir.filePath("again.csv"));
    files.WaitForWrites();
    const QByteArray text = Read(dir.filePath("again.csv"));
    // The date line and the athlete line come from the shown identity, with the load 142.5 kept to
    // one decimal.
    EXPECT_TRUE(text.startsWith("09 03 2026;7:15:3;\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nCarl;deadlift;142.5; 1 ;")) << text.toStdString();

    files.DataReset();  // the set shown is gone: the set-up in force names the next save
    EXPECT_EQ(files.DefaultFolder(), dir.path());
}

// Records each call the writer makes on its progress window, so the test can check that the bar
// was shown once, closed once and moved forward in order.
class RecordedProgress final : public ProgressWindow {
  public:
    void ShowProgress() override { ++shown; }
    void SetMaximum(int m) override { maximum = m; }
    void SetValue(int v) override { values.push_back(v); }
    void CloseProgress() override { ++closed; }
    int shown = 0, closed = 0, maximum = 0;
    std::vector<int> values;
};

// Writing a long recording's samples file keeps the event loop turning: a timer at 20 ms
// keeps its rate within 50 ms all through the write, and the bar moves while it runs.
TEST_F(MeasurementFilesTest, ALongSamplesFileIsWrittenWhileTheEventLoopTurns) {
    int argc = 1;
    char name[] = "tavrix_files_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // QTimer and QEventLoop need an application object, so one is made here only if no other test
    // made it first.
    if (QCoreApplication::instance() == nullptr)
        app = std::make_unique<QCoreApplication>(argc, argv);

    constexpr std::size_t kSamples = 200'000;  // seconds of writing in a checked build
    state.Samples.clear();
    for (std::size_t i = 0; i < kSamples; ++i) {
        const float t = static_cast<float>(i) * 0.001f;
        // The position cycles through 0 to 699, so the last line's value is known: 199999 mod 700
        // = 499.
        state.Samples.push_back({static_cast<float>(i % 700), 0.001f, t, 123.4567f});
    }
    const auto writer = Writer();
    MeasurementFilesWriter& files = *writer;
    RecordedProgress progress;
    files.SetProgressWindow(&progress);
    const QString path = dir.filePath("hour.csv");

    QElapsedTimer clock;
    qint64 last = 0, longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    // Tracks the longest interval between ticks. If the write held the loop, this gap would grow
    // to the length of the write.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 at = clock.elapsed();
        longestGap = std::max(longestGap, at - last);
        last = at;
        ++ticks;
    });
    QEventLoop loop;
    // The machine's own pauses, watched meanwhile at the timer's rate.
    test::MachinePauseWatch machine;
    clock.start();
    timer.start();
    // The writer's idle signal ends the loop once the write has finished.
    QObject::connect(&files, &MeasurementFilesWriter::idle, &loop, &QEventLoop::quit);
    const qint64 writeStart = clock.elapsed();
    files.WriteSamplesFile(path);
    state.Samples.clear();  // the next set starting: the write has its own copy
    loop.exec();
    timer.stop();
    // The machine's own longest pause sets the bar, since a timer cannot tick more evenly than the
    // thread scheduling allows.
    const qint64 machineGap = machine.Stop();
    const qint64 took = clock.elapsed() - writeStart;
    std::cout << "wrote " << kSamples << " samples in " << took << " ms; " << ticks
              << " ticks of a 20 ms timer, the longest gap " << longestGap
              << " ms; meanwhile the longest interval of a thread sleeping 20 ms at a time "
              << machineGap << " ms\n";

    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(files.lastWritten(), path);
    EXPECT_GE(ticks, 10) << "the write should outlast a few ticks";
    // The gap may exceed 20 ms, or the machine's pause if that is larger, by at most 50 ms.
    EXPECT_LE(longestGap, std::max<qint64>(machineGap, 20) + 50);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.closed, 1);
    // The bar runs to 1000. Its values never fall, and the first comes before the end, so it moved
    // while the write ran.
    EXPECT_EQ(progress.maximum, 1000);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_LT(progress.values.front(), 1000);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    qint64 lines = 0;
    QByteArray last3;
    while (!written.atEnd()) {
        const QByteArray line = written.readLine();
        ++lines;
        // Keeps only the final line for the format check.
        if (written.atEnd())
            last3 = line;
    }
    // Two header lines plus one line for each of the 200 000 samples, so nothing was lost after
    // the source was cleared.
    EXPECT_EQ(lines, static_cast<qint64>(kSamples) + 2);
    const float lastTime = static_cast<float>(kSamples - 1) * 0.001f;
    // The last line is rebuilt with the same fixed formatting: time to four decimals, position,
    // speed to four decimals and dt to five.
    EXPECT_EQ(last3.toStdString(), FormatFixed(lastTime, 4, TextLocale::C()) + ";" +
                                       std::to_string((kSamples - 1) % 700) +
                                       ";123.4567;0.00100\r\n");
}

}  // namespace
}  // namespace tavrix
