// tavrix-analyze end to end: captures of the simulated board in, CSV out.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/captures.h"

namespace tavrix {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

ToolRun Analyze(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(TAVRIX_ANALYZE), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ';');)
        fields.push_back(f);
    return fields;
}

class AnalyzeTool : public ::testing::Test {
  protected:
    // Five squats, five rows.
    static sim::MotionProfile Set() {
        sim::SquatSet set;
        set.reps = 5;
        set.depthMm = 500;
        set.concentricSpeed = 500;
        set.eccentricSpeed = 400;
        return sim::MotionProfile::Squats(set);
    }
    QString Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const QString path = dir.filePath(QString::fromStdString(name));
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    QTemporaryDir dir;
};

// The help names where a capture comes from, and a description runs on to the next line only
// where its next word would not fit: no sentence breaks off half-way along a line.
TEST_F(AnalyzeTool, HelpSaysWhereACaptureComesFromAndBreaksOnlyFullLines) {
    const ToolRun run = Analyze({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("tavrix-board-sim --capture FILE"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--hid-capture FILE"), std::string::npos);
    const std::vector<std::string> lines = Lines(run.out);
    bool insight = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string& next = lines[i + 1];
        insight = insight || line.find("--insight") != std::string::npos;
        if (line.rfind("Usage:", 0) != 0) {  // which names the program's whole path
            EXPECT_LE(line.size(), 80u) << line;
        }
        const std::size_t start = next.find_first_not_of(' ');
        const bool continues = start != std::string::npos && start > 2 && next[start] != '-';
        if (!continues || line.empty())
            continue;
        const std::size_t wordEnd = next.find(' ', start);
        const std::size_t word = (wordEnd == std::string::npos ? next.size() : wordEnd) - start;
        EXPECT_GT(line.size() + 1 + word, 76u) << "broken early:\n" << line << "\n" << next;
    }
    EXPECT_TRUE(insight);
}

TEST_F(AnalyzeTool, ListsTheRepetitionsOfASerialAndAnHidCapture) {
    const QString serial = Write("set.bin", sim::SerialCapture(Set(), 1));
    const QString hid = Write("set.hid", sim::HidCapture(Set(), 1));
    const QStringList common = {"--locale",   "C",     "--athlete", "Anna",
                                "--exercise", "squat", "--load",    "80"};
    for (const auto& args :
         {common + QStringList{serial}, common + QStringList{"--link", "hid", hid}}) {
        const ToolRun run = Analyze(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 2u + 5u) << run.out;
        EXPECT_EQ(lines[1].substr(0, 20), "Name;Test;Load;N\xB0Rep");
        float lastTime = -1;
        for (int i = 0; i < 5; ++i) {
            const auto f = Fields(lines[2 + static_cast<std::size_t>(i)]);
            ASSERT_EQ(f.size(), 18u) << lines[2 + static_cast<std::size_t>(i)];
            EXPECT_EQ(f[0], "Anna");
            EXPECT_EQ(f[1], "squat");
            EXPECT_EQ(f[2], "80.0");
            EXPECT_EQ(f[3], " " + std::to_string(i + 1) + " ");
            const float time = std::stof(f[4]), shift = std::stof(f[6]), avg = std::stof(f[7]);
            const float eccShift = std::stof(f[12]), eccAvg = std::stof(f[13]);
            EXPECT_GT(time, lastTime);
            lastTime = time;
            EXPECT_NEAR(shift, 490, 15);       // 500 mm less what the hysteresis trims
            EXPECT_NEAR(eccShift, -shift, 1);  // down and up between the same points
            EXPECT_GT(avg, 500);               // the slowest ends are not timed
            EXPECT_LT(avg, 1.15 * 500);
            EXPECT_LT(eccAvg, 0);
            EXPECT_EQ(f[4].find('.'), f[4].size() - 3);  // two decimals, decimal point
        }
    }
}

TEST_F(AnalyzeTool, WritesTheSamplesAndFollowsTheLocale) {
    const QString capture = Write("set.bin", sim::SerialCapture(Set(), 1));
    const QString samples = dir.filePath(QStringLiteral("samples.csv"));
    const ToolRun run = Analyze({"--locale", "it_IT", "--samples", samples, capture});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_NE(Fields(rows[2])[4].find(','), std::string::npos);  // "2,40"

    std::ifstream in(samples.toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto lines = Lines(text.str());
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0], "Tavr01;");
    EXPECT_EQ(lines[1], "Time;Position;Speed;dt");
    EXPECT_EQ(Fields(lines[2]).size(), 4u);
    EXPECT_NE(lines[2].find(','), std::string::npos);
    EXPECT_NE(text.str().find("\r\n"), std::string::npos);
}

TEST_F(AnalyzeTool, BadInputGivesOneLineAndAFailure) {
    auto bytes = sim::SerialCapture(Set(), 1);
    bytes.resize(bytes.size() - 2);  // the last record cut short
    const QString truncated = Write("cut.bin", bytes);
    const ToolRun cut = Analyze({"--locale", "C", truncated});
    EXPECT_NE(cut.exitCode, 0);
    EXPECT_NE(cut.err.find("truncated last record (4 of 6 bytes)"), std::string::npos) << cut.err;
    EXPECT_EQ(Lines(cut.out).size(), 7u);  // everything before it was analysed

    struct Case {
        QStringList args;
        const char* says;
    } cases[] = {
        {{dir.filePath("absent.bin")}, "cannot open"},
        {{"--frobnicate", truncated}, "Unknown option"},
        {{"--link", "usb", truncated}, "--link"},
        {{"--vmax", "fast", truncated}, "--vmax"},
        {{"--insight", "--cutoff", "most", truncated}, "--cutoff"},
        {{"--load", "-20", truncated}, "--load"},
        {{"--athlete", "Smith; John", truncated}, "--athlete"},
        {{"--exercise", "squat\nfront", truncated}, "--exercise"},
        {{}, "capture file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Analyze(c.args);
        EXPECT_NE(run.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Forty minutes on the clock: four squats, slow movement that only advances the clock (5 mm/s
// is below the dead band), the same four squats. The clock restarts at the first counted top,
// so the second set is timed near 2400 s, where a single-precision clock adds each period of
// a fast lift wrongly by several per cent.
TEST_F(AnalyzeTool, RepetitionsAfterFortyMinutesMeasureAsInTheFirstMinute) {
    std::string csv = "time_s,position_mm\n0,0\n";
    double t = 0;
    const auto to = [&](double duration, double position) {
        t += duration;
        csv += std::to_string(t) + "," + std::to_string(position) + "\n";
    };
    const auto squats = [&] {
        for (int i = 0; i < 4; ++i) {
            to(1.25, -500);  // down at 400 mm/s
            to(0.5, -500);
            to(1.0, 0);  // up at 500 mm/s
            to(1.0, 0);
        }
    };
    to(2, 0);
    squats();
    for (int i = 0; i < 120; ++i) {
        to(10, -50);
        to(10, 0);
    }
    squats();
    std::string error;
    const auto profile = sim::MotionProfile::FromCsvText(csv, "long set", &error);
    ASSERT_TRUE(profile) << error;
    ASSERT_GT(profile->Duration(), 40 * 60);

    for (const bool hid : {false, true}) {
        SCOPED_TRACE(hid ? "hid" : "serial");
        const QString capture = hid ? Write("long.hid", sim::HidCapture(*profile, 1))
                                    : Write("long.bin", sim::SerialCapture(*profile, 1));
        QStringList args = {"--locale", "C", capture};
        if (hid)
            args = QStringList{"--link", "hid"} + args;
        const ToolRun run = Analyze(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = Lines(run.out);
        // A row a lift: four a set. The second set's first repetition opened at the first
        // set's last top and runs through the slow movement; the others compare.
        ASSERT_EQ(lines.size(), 2u + 8u) << run.out;
        const auto early = [&](std::size_t k) { return Fields(lines[1 + k]); };
        const auto late = [&](std::size_t k) { return Fields(lines[5 + k]); };
        EXPECT_LT(std::stof(early(1)[4]), 60);
        EXPECT_GT(std::stof(late(2)[4]), 2400);
        for (std::size_t k = 2; k <= 4; ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(early(k).size(), 18u);
            ASSERT_EQ(late(k).size(), 18u);
            // Durations, shifts, speeds and the times within the repetition, both phases.
            for (std::size_t f = 5; f <= 16; ++f)
                EXPECT_EQ(late(k)[f], early(k)[f]) << "field " << f;
        }
        EXPECT_NEAR(std::stof(early(1)[5]), 1.0, 0.06);  // the profile's concentric second
    }
}

TEST_F(AnalyzeTool, UnknownBoardTypeFallsBackToTypeThree) {
    const QString capture = Write("set.bin", sim::SerialCapture(Set(), 3));
    const ToolRun run = Analyze({"--locale", "C", "--board-type", "9", capture});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("Device not recognized: DEFAULT TIPO 3!!"), std::string::npos);
    EXPECT_EQ(Lines(run.out).size(), 7u);
}

TEST_F(AnalyzeTool, InsightListsTheFiguresAndTheCutOffOfAFatiguedSet) {
    // Each lift 10 % slower than the one before: they lose 0, 10, 19, 27, 34, 41 %.
    sim::SquatSet set;
    set.reps = 6;
    set.depthMm = 500;
    set.concentricSpeed = 600;
    set.fatiguePct = 10;
    const QString capture =
        Write("tired.bin", sim::SerialCapture(sim::MotionProfile::Squats(set), 1));
    for (const auto& [cutoff, firstCut] :
         {std::pair{"20", 4}, std::pair{"30", 5}, std::pair{"0", 0}}) {
        SCOPED_TRACE(cutoff);
        const ToolRun run = Analyze({"--insight", "--locale", "C", "--load", "60", "--body-mass",
                                     "80", "--body-share", "50", "--cutoff", cutoff, capture});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 7u) << run.out;  // every lift, the first one included
        EXPECT_EQ(lines[0],
                  "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;"
                  "PeakPower;VelocityLoss;CutOff;ConcentricDuration;RangeOfMotion;"
                  "EccentricDuration;EccentricMeanVelocity;Valid");
        double first = 0;
        for (int rep = 1; rep <= 6; ++rep) {
            const auto f = Fields(lines[static_cast<std::size_t>(rep)]);
            ASSERT_EQ(f.size(), 13u);
            EXPECT_EQ(f[0], std::to_string(rep));
            const double mean = std::stod(f[1]), loss = std::stod(f[6]);
            if (rep == 1)
                first = mean;
            EXPECT_NEAR(loss, 100 * (1 - std::pow(0.9, rep - 1)), 1.0);
            EXPECT_NEAR(loss, 100 * (first - mean) / first, 0.1);
            // From rest to rest the mean power is the moving mass (60 kg and half of 80 kg)
            // lifted at the mean velocity.
            EXPECT_NEAR(std::stod(f[4]), 100 * 9.81 * mean, 0.6);  // mean to 3 decimals
            EXPECT_GT(std::stod(f[5]), std::stod(f[4]));           // peak power above the mean
            EXPECT_EQ(f[1].size() - f[1].find('.'), 4u);           // three decimals
            EXPECT_EQ(f[7], firstCut > 0 && rep >= firstCut ? "1" : "0");
            // The lift over its own duration, the descent at 400 mm/s: a half sine each.
            EXPECT_NEAR(std::stod(f[9]), 500, 7.7);
            EXPECT_NEAR(std::stod(f[8]) * mean * 1000, std::stod(f[9]), 1.0);
            EXPECT_NEAR(std::stod(f[11]), 0.4, 0.4 * 0.02);
            EXPECT_NEAR(std::stod(f[10]), 1.25, 1.25 * 0.02);
            EXPECT_EQ(f[12], "1");
        }
    }
}

TEST_F(AnalyzeTool, WithoutABodyShareTheExerciseHasItsOwn) {
    // 60 kg on the bar, an 80 kg athlete: the body moves with the bar in a squat, not in a
    // bench press; a share given wins over the exercise's.
    const QString capture = Write("one.bin", sim::SerialCapture(sim::MotionProfile::Squats({}), 1));
    const struct {
        QStringList args;
        double movingKg;
    } cases[] = {
        {{"--exercise", "Squat"}, 140},
        {{"--exercise", "jump squat"}, 140},
        {{"--exercise", "Bench press"}, 60},
        {{}, 60},
        {{"--exercise", "Squat", "--body-share", "0"}, 60},
        {{"--exercise", "Bench press", "--body-share", "25"}, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run =
            Analyze(QStringList{"--insight", "--locale", "C", "--load", "60", "--body-mass", "80"} +
                    c.args + QStringList{capture});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = Lines(run.out);
        ASSERT_GE(lines.size(), 2u) << run.out;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto f = Fields(lines[i]);
            ASSERT_EQ(f.size(), 13u);
            // The power to 0.1 W, the mean velocity to 0.0005 m/s.
            EXPECT_NEAR(std::stod(f[4]), c.movingKg * 9.81 * std::stod(f[1]),
                        0.05 + c.movingKg * 9.81 * 0.0005);
        }
    }
}

TEST_F(AnalyzeTool, BodyMassAndShareAreCheckedLikeTheOtherNumbers) {
    const QString capture = Write("one.bin", sim::SerialCapture(sim::MotionProfile::Squats({}), 1));
    for (const QStringList& args :
         {QStringList{"--body-mass", "-3"}, QStringList{"--body-share", "120"},
          QStringList{"--body-mass", "heavy"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun run = Analyze(QStringList{"--insight"} + args + QStringList{capture});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
}

}  // namespace
}  // namespace tavrix
