// Sets a coach meets, played as the board would send them on both links and taken through the
// whole engine: partial lifts among full ones, a heavy single from the top and from the floor,
// lifts that stall on the way up, and the simulated board's own fatiguing set.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "engine/csv_files.h"
#include "engine/history.h"
#include "engine/insight.h"
#include "engine/repetitions_reader.h"
#include "recording_display.h"
#include "simulation/captures.h"
#include "simulation/motion_profile.h"

namespace tavrix {
namespace {

namespace fs = std::filesystem;

// A movement as "time_s,position_mm" lines: rests and smooth moves (a half cosine from rest to
// rest), written at 1 ms.
class Moves {
  public:
    explicit Moves(double startMm) : position_(startMm) { csv_ << "0," << startMm << '\n'; }

    Moves& Rest(double seconds) { return Move(position_, seconds); }
    Moves& Move(double toMm, double seconds) {
        const double from = position_;
        const int steps = static_cast<int>(std::ceil(seconds / 0.001));
        for (int i = 1; i <= steps; ++i) {
            const double s = static_cast<double>(i) / steps;
            csv_ << t_ + seconds * s << ','
                 << from + (toMm - from) * (1 - std::cos(std::numbers::pi * s)) / 2 << '\n';
        }
        t_ += seconds;
        position_ = toMm;
        return *this;
    }

    sim::MotionProfile Profile() const {
        std::string error;
        auto profile = sim::MotionProfile::FromCsvText(csv_.str(), "moves", &error);
        EXPECT_TRUE(profile) << error;
        return *profile;
    }

  private:
    std::ostringstream csv_;
    double t_ = 0;
    double position_;
};

// What the engine shows of a set: the values list's rows as last shown, by number, and the set
// panel's rows.
struct Shown {
    std::map<std::int32_t, FinishedRepetition> list;
    std::vector<SetRow> set;
};

Shown Play(const sim::MotionProfile& profile, LinkKind kind, float loadKg = 100) {
    TestParameters test;
    test.Vmax = 1000;
    test.UpperLimitPct = 110;
    test.LowerLimitPct = 90;
    test.MinShiftMm = 100;
    test.LoadKg = loadKg;
    test.VelocityLossCutoffPct = 20;
    LinkState link;
    UseBoardScales(link, ScalesForBoardType(1));
    link.Kind = kind;
    const auto bytes =
        kind == LinkKind::Serial ? sim::SerialCapture(profile, 1) : sim::HidCapture(profile, 1);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    test::RecordingDisplay list;
    InsightDisplay display(list, test);
    TextLocale locale = TextLocale::C();
    AcquisitionSession session(link, test, locale, display);
    session.Begin();
    session.ReplayCapture(in, kind);
    session.Stop();
    Shown shown;
    for (const FinishedRepetition& f : list.finished) {
        FinishedRepetition kept = f;
        kept.trace = nullptr;
        shown.list[f.number] = kept;
    }
    shown.set = display.Set().Rows();
    return shown;
}

const char* Name(LinkKind kind) {
    return kind == LinkKind::Serial ? "serial" : "usb";
}

// One record's step on the link: 6 counts a serial record, 1 an HID record.
double Step(LinkKind kind) {
    return ScalesForBoardType(1).PositionScale * (kind == LinkKind::Serial ? 6 : 1);
}

double Number(const std::string& text) {
    return std::stod(text);
}

// Half repetitions among full ones, and a re-rack at the end: the partials are listed, but
// they are not valid, so they neither lower the best nor reach the cut-off however slow they are.
TEST(SetChecks, PartialLiftsAreListedButStayOutOfTheLossAndTheCutOff) {
    Moves moves(500);
    moves.Rest(2)
        .Move(0, 1.2)
        .Rest(0.4)
        .Move(500, 1.0)
        .Rest(1)  // 1 full
        .Move(350, 0.6)
        .Move(500, 1.0)
        .Rest(1)  // 2 a half repetition, slow
        .Move(0, 1.2)
        .Rest(0.4)
        .Move(500, 1.05)
        .Rest(1)  // 3 full
        .Move(0, 1.2)
        .Rest(0.4)
        .Move(500, 1.1)
        .Rest(1)  // 4 full
        .Move(350, 0.6)
        .Move(500, 1.2)
        .Rest(2);  // 5 the re-rack
    for (const LinkKind kind : {LinkKind::Serial, LinkKind::Hid}) {
        SCOPED_TRACE(Name(kind));
        const Shown shown = Play(moves.Profile(), kind);
        ASSERT_EQ(shown.list.size(), 5u);
        ASSERT_EQ(shown.set.size(), 5u);
        for (const SetRow& row : shown.set) {
            SCOPED_TRACE(row.number);
            const bool partial = row.number == 2 || row.number == 5;
            EXPECT_EQ(row.valid, !partial);
            EXPECT_NEAR(row.figures.rangeOfMotion, partial ? 150 : 500, Step(kind));
            EXPECT_FALSE(row.cutOff);
            EXPECT_FALSE(row.firstCutOff);
            EXPECT_NEAR(Number(shown.list.at(row.number).columns[3]), partial ? 150 : 500,
                        3 * Step(kind) + 1);
        }
        // The partials are the slowest lifts: counted, they would read 40 % and more.
        EXPECT_LT(shown.set[1].figures.meanVelocity, 0.6 * shown.set[0].figures.meanVelocity);
        EXPECT_LT(shown.set[3].velocityLoss, 20);
        EXPECT_NEAR(
            shown.set[3].velocityLoss,
            100 * (1 - shown.set[3].figures.meanVelocity / shown.set[0].figures.meanVelocity),
            1e-9);
        EXPECT_NEAR(shown.set[4].bestSoFar, shown.set[0].figures.meanVelocity, 1e-12);
    }
}

// A heavy single, squatted from the top and pulled from the floor: one row, and the
// repetitions file written from it is one the history and "Open..." read (the same reader).
TEST(SetChecks, AHeavySingleGivesOneRowAndAFileTheHistoryReads) {
    struct Case {
        const char* name;
        sim::MotionProfile profile;
    } cases[] = {
        {"squat", Moves(500).Rest(2).Move(0, 1.5).Rest(0.3).Move(500, 2.2).Rest(2).Profile()},
        {"deadlift", Moves(0).Rest(2).Move(500, 2.2).Rest(2).Move(0, 1.5).Rest(2).Profile()},
    };
    const fs::path dir =
        fs::temp_directory_path() /
        ("tavrix-single-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    for (const Case& c : cases) {
        for (const LinkKind kind : {LinkKind::Serial, LinkKind::Hid}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << Name(kind));
            const Shown shown = Play(c.profile, kind, 180);
            ASSERT_EQ(shown.list.size(), 1u);
            ASSERT_EQ(shown.set.size(), 1u);
            const SetRow& row = shown.set[0];
            EXPECT_TRUE(row.valid);
            EXPECT_NEAR(row.figures.rangeOfMotion, 500, Step(kind));
            EXPECT_NEAR(row.figures.concentricDuration, 2.2, 0.05);
            EXPECT_NEAR(row.figures.meanVelocity, 0.5 / 2.2, 0.01);

            fs::remove_all(dir);
            fs::create_directories(dir);
            TestParameters test;
            test.AthleteName = "Anna";
            test.ExerciseId = c.name;
            test.LoadKg = 180;
            const std::vector<ValueRow> rows = {shown.list.begin()->second.columns};
            const std::vector<RepetitionRecord> records(2);
            std::string error;
            const std::string path =
                (dir / (std::string(c.name) + "_261214_10:00:00.csv")).string();
            ASSERT_TRUE(SaveRepetitionsCsv(path, rows, records, test, {2026, 12, 14, 10, 0, 0},
                                           TextLocale::C(), &error))
                << error;
            std::string reason;
            const auto file = ReadRepetitionsFile(path, &reason);
            ASSERT_TRUE(file) << reason;
            ASSERT_EQ(file->lines.size(), 1u);
            History history;
            ASSERT_TRUE(ReadHistoryFolder(dir.string(), &history, &error)) << error;
            ASSERT_EQ(history.sets.size(), 1u);
            EXPECT_TRUE(history.skipped.empty());
            EXPECT_EQ(history.sets[0].repetitions, 1);
            EXPECT_NEAR(history.sets[0].bestVelocity, Number(rows[0][4]) / 1000, 0.0005);
        }
    }
    fs::remove_all(dir);
}

// A grinding lift that stops on its way up, for half a second at 80 mm (under the minimum
// shift) or at 150 mm (over it), is one repetition measured from the bottom, in the list and
// in the training figures.
TEST(SetChecks, ALiftThatStallsIsOneRepetitionFromTheBottom) {
    Moves moves(500);
    moves.Rest(2)
        .Move(0, 1.2)
        .Rest(0.4)
        .Move(500, 1.2)
        .Rest(1)  // 1
        .Move(0, 1.2)
        .Rest(0.4)
        .Move(80, 0.5)
        .Rest(0.5)
        .Move(500, 1.6)
        .Rest(1)  // 2
        .Move(0, 1.2)
        .Rest(0.4)
        .Move(150, 0.6)
        .Rest(0.5)
        .Move(500, 1.5)
        .Rest(1.5);  // 3
    for (const LinkKind kind : {LinkKind::Serial, LinkKind::Hid}) {
        SCOPED_TRACE(Name(kind));
        const Shown shown = Play(moves.Profile(), kind);
        ASSERT_EQ(shown.list.size(), 3u);
        ASSERT_EQ(shown.set.size(), 3u);
        const double rises[] = {1.2, 2.6, 2.6};  // from rest to rest, the stall included
        // The first lift is a plain half sine, timed within the goals for those (1 % over USB,
        // 2 % over serial). Over serial, 80 mm in half a second from rest is only ten records
        // of 7.7 mm: the bottom turn found from the first three of them lies up to 0.1 s early,
        // so the stalled lifts are held to 5 % there.
        const double plain = kind == LinkKind::Hid ? 0.01 : 0.02;
        const double stalled = kind == LinkKind::Hid ? 0.01 : 0.05;
        for (const SetRow& row : shown.set) {
            SCOPED_TRACE(row.number);
            EXPECT_TRUE(row.valid);
            const double rise = rises[row.number - 1];
            const double tolerance = row.number == 1 ? plain : stalled;
            EXPECT_NEAR(row.figures.rangeOfMotion, 500, Step(kind));
            EXPECT_NEAR(row.figures.concentricDuration, rise, tolerance * rise);
            EXPECT_NEAR(row.figures.meanVelocity, 0.5 / rise, tolerance * 0.5 / rise);
            EXPECT_NEAR(Number(shown.list.at(row.number).columns[3]), 500, 3 * Step(kind) + 1);
        }
    }
}

// The simulated board's own set with its defaults and "--reps 6 --fatigue 5": each lift 5 %
// slower, so the sixth is the first at 20 % or more below the first (22.6 %).
TEST(SetChecks, TheSimulatedBoardsFatiguingSetCutsOffAtTheSixth) {
    sim::SquatSet set;
    set.reps = 6;
    set.fatiguePct = 5;
    for (const LinkKind kind : {LinkKind::Serial, LinkKind::Hid}) {
        SCOPED_TRACE(Name(kind));
        const Shown shown = Play(sim::MotionProfile::Squats(set), kind);
        ASSERT_EQ(shown.list.size(), 6u);
        ASSERT_EQ(shown.set.size(), 6u);
        for (const SetRow& row : shown.set) {
            SCOPED_TRACE(row.number);
            EXPECT_TRUE(row.valid);
            EXPECT_EQ(row.firstCutOff, row.number == 6);
            EXPECT_NEAR(row.velocityLoss, 100 * (1 - std::pow(0.95, row.number - 1)), 1.0);
        }
        EXPECT_NEAR(shown.set[5].velocityLoss, 22.6, 1.0);
    }
}

}  // namespace
}  // namespace tavrix
