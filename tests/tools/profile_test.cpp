// tavrix-profile end to end: athlete folders in, one load-velocity line per exercise out.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrix {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

ToolRun Profile(const QStringList& args) {
    // The program's settings of whoever runs the tests hold no threshold here.
    static QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVRIX_PROFILE), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ';');)
        fields.push_back(f);
    if (!line.empty() && line.back() == ';')
        fields.emplace_back();
    return fields;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const char* const kHeader =
    "Exercise;Session;Sets;Loads;Slope;Intercept;R2;MVT;OneRM;OneRMLow;OneRMHigh";

// A repetitions file as the program writes it; only the concentric mean velocity (mm/s) of
// each repetition varies.
std::string SetFile(const std::string& date, const std::string& exercise, const std::string& load,
                    const std::vector<int>& velocities) {
    std::string text = date +
                       ";18:30:5;\r\n"
                       "Name;Test;Load;N\xB0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;"
                       "TimeOnMaxSpeed;ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;"
                       "TimeOnMaxSpeed;ShiftOnMaxSpeed;NOTE;\r\n";
    for (std::size_t i = 0; i < velocities.size(); ++i) {
        text += "Ann;" + exercise + ";" + load + "; " + std::to_string(i + 1) +
                " ;1.00;0.80;500.00;" + std::to_string(velocities[i]) +
                ".00;900.00;0.40;250.00;1.10;-500.00;-450.00;-700.00;0.60;250.00;;\r\n";
    }
    return text;
}

class ProfileTool : public ::testing::Test {
  protected:
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary)
            << text;
    }
    QTemporaryDir dir;
};

// The lifts of one lifter, one file a set; the expected figures were computed apart from the
// program by the script that wrote the folder (data/make_lifter_folder.py).
TEST_F(ProfileTool, RecordedLiftsGiveTheIndependentlyComputedLines) {
    const struct {
        QStringList args;
        QString expected;
    } cases[] = {
        {{}, QStringLiteral(TAVRIX_LIFTER_PROFILE)},
        {{"--session", "all", "--target-velocity", "0.5"},
         QString(QStringLiteral(TAVRIX_LIFTER_PROFILE)).replace(".csv", "_all.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = Profile(QStringList{"--locale", "C"} + c.args +
                                    QStringList{QStringLiteral(TAVRIX_LIFTER_FOLDER)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        QFile expected(c.expected);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(run.out, expected.readAll().toStdString());
        // Every file of the folder is read; what goes to standard error are notes on figures.
        EXPECT_EQ(run.err.find("skipped"), std::string::npos) << run.err;
    }
    // The exercises without a threshold say so; the pooled deadlift's 1RM is read far beyond
    // the heaviest load it was lifted with.
    const ToolRun run = Profile({"--locale", "C", QStringLiteral(TAVRIX_LIFTER_FOLDER)});
    EXPECT_NE(run.err.find("tavrix-profile: Bench: no minimum velocity threshold"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Deadlift: the heaviest load is under 80 % of the 1RM"),
              std::string::npos)
        << run.err;
}

// Conceição et al. 2016, full squat: mean propulsive velocity 1.25 m/s at 30 % of 1RM falling
// linearly to 0.33 m/s at 100 %. Sets at 30 to 90 % of a 100 kg maximum, each load also lifted
// once more, slower, as a tired set would be.
TEST_F(ProfileTool, PublishedSquatVelocitiesFindTheMaximum) {
    for (int pct = 30; pct <= 90; pct += 10) {
        const int v = static_cast<int>(std::lround(1250 - 920.0 * (pct - 30) / 70));
        const std::string load = std::to_string(pct) + ".0";
        Write("squat_" + std::to_string(pct) + ".csv",
              SetFile("0" + std::to_string(pct / 10) + " 05 2026", "Full squat", load,
                      {v - 20, v, v - 35}));
        Write("squat_" + std::to_string(pct) + "_tired.csv",
              SetFile("10 05 2026", "Full squat", load, {v - 60, v - 90}));
    }
    // Every set, the best at each load: the tired sets do not count.
    ToolRun run = Profile({"--locale", "C", "--mvt", "0.33", "--session", "all", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    auto f = Fields(lines[1]);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[0], "Full squat");
    EXPECT_EQ(f[1], "all");
    EXPECT_EQ(f[2], "14");
    EXPECT_EQ(f[3], "7");
    EXPECT_EQ(f[6], "1.000");
    EXPECT_EQ(f[7], "0.33");
    EXPECT_NEAR(std::stod(f[8]), 100.0, 1.0);
    EXPECT_LE(std::stod(f[9]), 100.0);
    EXPECT_GE(std::stod(f[10]), 100.0);

    // By default the latest day with three loads: the tired day of 10 May, at the name's own
    // threshold. Its points lie on a line too, so its narrow interval says today's 1RM is lower.
    run = Profile({"--locale", "C", "--target-velocity", "0.8", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    f = Fields(lines[1]);
    ASSERT_EQ(f.size(), 14u);
    EXPECT_EQ(f[1], "2026-05-10");
    EXPECT_EQ(f[2], "7");
    EXPECT_EQ(f[7], "0.30");
    EXPECT_LT(std::stod(f[9]), std::stod(f[8]));
    EXPECT_LT(std::stod(f[10]), 100.0);
    EXPECT_GT(std::stod(f[10]), std::stod(f[8]));
    EXPECT_LT(std::stod(f[11]), std::stod(f[8]));  // the load for 0.8 m/s, below the 1RM
    EXPECT_LT(std::stod(f[12]), std::stod(f[11]));
    EXPECT_GE(std::stod(f[13]), std::stod(f[11]));
}

TEST_F(ProfileTool, ChoosesSetsByExerciseAndDateAndFollowsTheLocale) {
    Write("a.csv", SetFile("03 01 2026", "squat", "60.0", {1000, 980}));
    Write("b.csv", SetFile("10 01 2026", "squat", "80.0", {800}));
    Write("c.csv", SetFile("17 01 2026", "squat", "100.0", {500, 520}));
    Write("d.csv", SetFile("10 01 2026", "Bench press", "50.0", {700}));
    Write("e.csv", "a spreadsheet of something else\r\n");
    // Squat points (60, 1.0), (80, 0.8), (100, 0.52), one load a day: every set pools them.
    // Three points leave one degree of freedom (t = 12.7): the band never closes around the
    // threshold, so the 1RM stands without its interval.
    const struct {
        QStringList args;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--locale", "C"},
         {kHeader, "Bench press;2026-01-10;1;1;;;;0.17;;;", "squat;2026-01-17;1;1;;;;0.30;;;"}},
        {{"--locale", "C", "--session", "all"},
         {kHeader, "Bench press;all;1;1;;;;0.17;;;",
          "squat;all;3;3;-0.01200;1.733;0.991;0.30;119.4;;"}},
        {{"--locale", "C", "--exercise", "squat", "--mvt", "0.5", "--session", "all"},
         {kHeader, "squat;all;3;3;-0.01200;1.733;0.991;0.50;102.8;;"}},
        {{"--locale", "C", "--session", "2026-01-10"},
         {kHeader, "Bench press;2026-01-10;1;1;;;;0.17;;;", "squat;2026-01-10;1;1;;;;0.30;;;"}},
        {{"--locale", "C", "--session", "all", "--since", "2026-01-10", "--until", "2026-01-17"},
         {kHeader, "Bench press;all;1;1;;;;0.17;;;",
          "squat;all;2;2;-0.01400;1.920;1.000;0.30;115.7;;"}},
        {{"--locale", "C", "--until", "2026-01-09"}, {kHeader, "squat;2026-01-03;1;1;;;;0.30;;;"}},
        {{"--locale", "C", "--exercise", "deadlift"}, {kHeader}},
        {{"--locale", "it_IT", "--exercise", "squat", "--session", "all"},
         {kHeader, "squat;all;3;3;-0,01200;1,733;0,991;0,30;119,4;;"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = Profile(c.args + QStringList{dir.path()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Lines(run.out), c.lines);
        EXPECT_NE(run.err.find("e.csv: line 1"), std::string::npos) << run.err;
    }
}

TEST_F(ProfileTool, TheAthletesOwnThresholdIsInForceUnlessMvtIsGiven) {
    Write("a.csv", SetFile("03 01 2026", "Bench Pull", "40.0", {900}));
    Write("b.csv", SetFile("03 01 2026", "Bench Pull", "50.0", {800}));
    Write("c.csv", SetFile("03 01 2026", "Bench Pull", "60.0", {700}));
    // No default for a bench pull: its line without a 1RM.
    ToolRun run = Profile({"--locale", "C", dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out)[1], "Bench Pull;2026-01-03;3;3;-0.01000;1.300;1.000;;;;");
    {
        QSettings athlete(dir.filePath("thresholds.ini"), QSettings::IniFormat);
        athlete.setValue("MinimumVelocity/Bench%20Pull", 0.5);
    }
    run = Profile({"--locale", "C", dir.path()});
    EXPECT_EQ(Lines(run.out)[1],
              "Bench Pull;2026-01-03;3;3;-0.01000;1.300;1.000;0.50;80.0;80.0;80.0");
    run = Profile({"--locale", "C", "--mvt", "0.4", dir.path()});
    EXPECT_EQ(Lines(run.out)[1],
              "Bench Pull;2026-01-03;3;3;-0.01000;1.300;1.000;0.40;90.0;90.0;90.0");
}

TEST_F(ProfileTool, UsageErrorsAndUnreadableFolders) {
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{}, 2},
        {{dir.path(), dir.path()}, 2},
        {{"--mvt", "fast", dir.path()}, 2},
        {{"--mvt", "0", dir.path()}, 2},
        {{"--session", "yesterday", dir.path()}, 2},
        {{"--session", "2026-02-30", dir.path()}, 2},
        {{"--target-velocity", "-1", dir.path()}, 2},
        {{"--target-velocity", "nan", dir.path()}, 2},
        {{"--since", "2026-02-30", dir.path()}, 2},
        {{"--until", "yesterday", dir.path()}, 2},
        {{"--colour", dir.path()}, 2},
        {{dir.filePath("missing")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = Profile(c.args);
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

}  // namespace
}  // namespace tavrix
