#include "files/measurement_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/scripted_prompts.h"

namespace tavrix {
namespace {

class MeasurementFilesTest : public ::testing::Test {
  protected:
    MeasurementFilesTest() : setup(dir.path()) {
        test.AthleteName = "Anna";
        test.ExerciseId = "squat";
        test.LoadKg = 80;
        state.Samples.push_back({100, 0.01f, 0.01f, 500});
        state.Samples.push_back({105, 0.01f, 0.02f, 500});
        state.Repetitions.resize(3);
        state.Repetitions[1].Note = "fine";
    }

    MeasurementFilesWriter Writer() {
        return MeasurementFilesWriter(
            state, test, setup,
            [] {
                return std::vector<ValueRow>{{"1", "0.00", "1.00", "500", "500", "800", "0.25",
                                              "195", "1.25", "-495", "-396", "-500", "0.50", "300",
                                              "fine"}};
            },
            prompts, QLocale::c(), [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)); });
    }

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
};

TEST_F(MeasurementFilesTest, WithoutANameBothFilesGoToTheAthletesFolder) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    MeasurementFilesWriter files = Writer();
    files.Save_Full_File_csv({});
    // No ":" in a name, which the file systems of USB sticks refuse.
    const QString samples = dir.filePath("Team/Anna/2026  Dec 13  9-05-7.csv");
    EXPECT_EQ(files.lastWritten(), samples);
    EXPECT_TRUE(Read(samples).startsWith("Tavr01;\r\nTime;Position;Speed;dt\r\n0.0100;100;"));

    files.Save_Data_File_csv({});
    const QString repetitions = dir.filePath("Team/Anna/squat_261213_09-05-07.csv");
    EXPECT_EQ(files.lastWritten(), repetitions);
    const QByteArray text = Read(repetitions);
    EXPECT_TRUE(text.startsWith("13 12 2026;9:05:7;\r\n"))
        << text.toStdString();  // inside: as ever
    EXPECT_TRUE(text.contains("Anna;squat;80.0; 1 ;0.00;1.00;500.00;")) << text.toStdString();
    EXPECT_TRUE(text.contains(";fine;\r\n"));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MeasurementFilesTest, BeforeASetUpTheProgramFolderTakesThem) {
    MeasurementFilesWriter files = Writer();
    files.Save_Full_File_csv({});
    EXPECT_EQ(QFileInfo(files.lastWritten()).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST_F(MeasurementFilesTest, DefaultNamesStayInTheFolderAndHoldWhatAUsbStickTakes) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    const std::pair<const char*, const char*> exercises[] = {
        {"../up", ".. up_261213_09-05-07.csv"},
        {"Squat: 3/4", "Squat- 3 4_261213_09-05-07.csv"},
        {"why?*<>|\"", "why------_261213_09-05-07.csv"},
    };
    for (const auto& [exercise, name] : exercises) {
        SCOPED_TRACE(exercise);
        test.ExerciseId = exercise;
        MeasurementFilesWriter files = Writer();
        const QFileInfo path(files.DefaultRepetitionsPath());
        EXPECT_EQ(path.absolutePath(), QDir(dir.filePath("Team/Anna")).absolutePath());
        EXPECT_EQ(path.fileName(), name);
    }
}

TEST_F(MeasurementFilesTest, NothingRecordedIsSaidInsteadOfAFileOfHeaders) {
    MeasurementFilesWriter files = Writer();
    EXPECT_TRUE(files.SamplesToSave());
    EXPECT_TRUE(prompts.messages.empty());

    state.SetRecording(true);  // switched on, nothing received yet
    EXPECT_FALSE(files.SamplesToSave());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("No samples were recorded"));
    EXPECT_TRUE(prompts.messages[0].text.contains("DATA STORAGE"));
}

TEST_F(MeasurementFilesTest, TheEndOfARecordingPutsTheSetFileBesideTheRepetitions) {
    setup.AthleteDir = dir.filePath("Team/Anna");
    setup.Notes = QString::fromUtf8("belt on\ncaf\u00e9 break");
    SetTracker set;
    set.Add(1, {0.8, 0.85, 1.5, 640, 1500}, kInBand, 20);
    set.Add(2, {0.6, 0.62, 1.1, 470, 1100}, kBelowBand, 20);
    MeasurementFilesWriter files = Writer();
    files.SetTrainingSet(&set);

    files.Save_Data_File_csv({});
    const QString setFile = dir.filePath("Team/Anna/squat_261213_09-05-07_set.csv");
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
    files.Save_Data_File_csv(chosen);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(dir.filePath("chosen_set.csv")));
}

TEST_F(MeasurementFilesTest, AFailureIsShownWithItsReason) {
    QFile blocker(dir.filePath("file"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    MeasurementFilesWriter files = Writer();
    files.Save_Full_File_csv(dir.filePath("file/inside.csv"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("file/inside.csv"))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(files.lastWritten(), QString());
}

}  // namespace
}  // namespace tavrix
