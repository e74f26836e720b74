/*
 * Tests the motion profiles the simulator plays: squat sets built from a SquatSet, and position
 * traces read from CSV text or files. PhasesOf samples a profile every millisecond and splits it
 * into moving phases, so the squat tests can check durations, pauses, fatigue and the minimum rest
 * against numbers worked from the set. Other tests sample SpeedAt and PositionAt to check a smooth
 * half-sine speed, speed as the rate of change of position, and bounded noise that repeats for the
 * same seed. The CSV tests check interpolation, holding outside the trace, and errors that name
 * the source and the line.
 */
#include "simulation/motion_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

namespace tavrix::sim {
namespace {

// The top is at 100 and the depth is 400, so the bottom is at -300. Lowering takes 400/400 = 1.0 s
// and lifting takes 400/500 = 0.8 s.
SquatSet ThreeSquats() {
    SquatSet set;
    set.reps = 3;
    set.depthMm = 400;
    set.concentricSpeed = 500;
    set.eccentricSpeed = 400;
    set.pauseTopS = 0.8;
    set.pauseBottomS = 0.3;
    set.restBeforeS = 2.0;
    set.topMm = 100;
    return set;
}

// Times at which the load starts and stops moving, found by sampling every millisecond.
struct Phase {
    double start, end, from, to;
};
// A phase starts at the first sample that moved more than 1e-9 and is dated one step back; it ends
// at the first still sample. Sampling 0.5 s past Duration closes the last phase, and the 1 ms step
// is why the tests allow 0.002 to 0.003 s.
std::vector<Phase> PhasesOf(const MotionProfile& profile) {
    std::vector<Phase> phases;
    bool moving = false;
    double previous = profile.PositionAt(0);
    for (double t = 0.001; t <= profile.Duration() + 0.5; t += 0.001) {
        const double p = profile.PositionAt(t);
        const bool nowMoving = std::fabs(p - previous) > 1e-9;
        if (nowMoving && !moving)
            phases.push_back({t - 0.001, 0, previous, 0});
        if (!nowMoving && moving) {
            phases.back().end = t - 0.001;
            phases.back().to = previous;
        }
        moving = nowMoving;
        previous = p;
    }
    return phases;
}

TEST(SquatProfile, RestsThenGoesDownAndUpWithTheSetSpeeds) {
    const SquatSet set = ThreeSquats();
    const MotionProfile profile = MotionProfile::Squats(set);

    const double eccentric = 400.0 / 400;  // depth / mean speed
    const double concentric = 400.0 / 500;
    // 2.0 + 3 × (1.0 + 0.3 + 0.8 + 0.8) = 10.7 s.
    EXPECT_NEAR(profile.Duration(), 2.0 + 3 * (eccentric + 0.3 + concentric + 0.8), 1e-9);

    const auto phases = PhasesOf(profile);
    ASSERT_EQ(phases.size(), 6u);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const bool down = i % 2 == 0;
        SCOPED_TRACE(i);
        // Even phases go down from 100 to -300, and odd phases lift back up.
        EXPECT_NEAR(phases[i].from, down ? 100 : -300, 1e-6);
        EXPECT_NEAR(phases[i].to, down ? -300 : 100, 1e-6);
        EXPECT_NEAR(phases[i].end - phases[i].start, down ? eccentric : concentric, 0.003);
    }
    EXPECT_NEAR(phases[0].start, 2.0, 0.002);
    EXPECT_NEAR(phases[1].start - phases[0].end, 0.3, 0.003);  // pause at the bottom
    EXPECT_NEAR(phases[2].start - phases[1].end, 0.8, 0.003);  // pause at the top
    EXPECT_DOUBLE_EQ(profile.PositionAt(profile.Duration() + 10), 100);
}

TEST(SquatProfile, FatigueSlowsEachLiftAndNeverTheLowering) {
    SquatSet set = ThreeSquats();
    set.fatiguePct = 10;
    const auto phases = PhasesOf(MotionProfile::Squats(set));
    ASSERT_EQ(phases.size(), 6u);
    for (std::size_t rep = 0; rep < 3; ++rep) {
        SCOPED_TRACE(rep);
        const auto& down = phases[2 * rep];
        const auto& up = phases[2 * rep + 1];
        EXPECT_NEAR(down.end - down.start, 400.0 / 400, 0.003);
        // With 10% fatigue, rep n lifts at 500 × 0.9^n, so the third lift takes 400/405 ≈ 0.988 s
        // while every lowering stays at 1.0 s.
        EXPECT_NEAR(up.end - up.start, 400.0 / (500 * std::pow(0.9, rep)), 0.003);
    }
}

TEST(SquatProfile, RestsAtLeastOneAndAHalfSecondsBeforeTheFirstRep) {
    SquatSet set = ThreeSquats();
    // A rest of 0.2 s is below the minimum, so the first rep starts at kMinRestS instead.
    set.restBeforeS = 0.2;
    const auto phases = PhasesOf(MotionProfile::Squats(set));
    ASSERT_FALSE(phases.empty());
    EXPECT_NEAR(phases[0].start, SquatSet::kMinRestS, 0.002);
}

TEST(SquatProfile, SpeedRisesAndFallsSmoothly) {
    const MotionProfile profile = MotionProfile::Squats(ThreeSquats());
    double peakUp = 0;
    double peakDown = 0;
    double largestJump = 0;
    double previous = profile.SpeedAt(0);
    // Samples every 0.5 ms; the largest change between neighbouring samples bounds how abruptly
    // the speed can change.
    for (double t = 0.0005; t < profile.Duration(); t += 0.0005) {
        const double v = profile.SpeedAt(t);
        peakUp = std::max(peakUp, v);
        peakDown = std::min(peakDown, v);
        largestJump = std::max(largestJump, std::fabs(v - previous));
        previous = v;
    }
    // Half-sine phases peak at pi/2 times their mean speed...
    EXPECT_NEAR(peakUp, std::numbers::pi / 2 * 500, 1);
    EXPECT_NEAR(peakDown, -std::numbers::pi / 2 * 400, 1);
    // ...and get there gradually: no step anywhere near a square speed profile's.
    EXPECT_LT(largestJump, 5);
    // 20 ms into the first phase the load is still slow.
    EXPECT_GT(profile.SpeedAt(2.02), 0.1 * peakDown);
}

TEST(SquatProfile, SpeedIsTheRateOfChangeOfPosition) {
    SquatSet set = ThreeSquats();
    set.noiseMm = 2;
    const MotionProfile profile = MotionProfile::Squats(set);
    // A central difference with h = 1e-5, taken at the uneven step 0.0371 so samples land at many
    // points in the phases. With noise on, SpeedAt must include the noise's own rate of change.
    for (double t = 0.013; t < profile.Duration(); t += 0.0371) {
        const double h = 1e-5;
        const double numeric = (profile.PositionAt(t + h) - profile.PositionAt(t - h)) / (2 * h);
        EXPECT_NEAR(profile.SpeedAt(t), numeric, 0.05) << "at " << t;
    }
}

TEST(SquatProfile, NoiseIsBoundedAndTheSameForTheSameSeed) {
    const SquatSet clean = ThreeSquats();
    SquatSet noisy = clean;
    noisy.noiseMm = 1.5;
    SquatSet otherSeed = noisy;
    otherSeed.seed = 2;

    const MotionProfile a = MotionProfile::Squats(clean);
    const MotionProfile b = MotionProfile::Squats(noisy);
    const MotionProfile c = MotionProfile::Squats(noisy);
    const MotionProfile d = MotionProfile::Squats(otherSeed);
    double largest = 0;
    double seedDifference = 0;
    // The same seed must give equal positions at every sample. The noise must exceed 1.0 somewhere
    // but never 1.5, and a different seed must differ by more than 0.5 somewhere.
    for (double t = 0; t < a.Duration(); t += 0.0037) {
        EXPECT_EQ(b.PositionAt(t), c.PositionAt(t));
        largest = std::max(largest, std::fabs(b.PositionAt(t) - a.PositionAt(t)));
        seedDifference = std::max(seedDifference, std::fabs(b.PositionAt(t) - d.PositionAt(t)));
    }
    EXPECT_LE(largest, 1.5);
    EXPECT_GT(largest, 1.0);
    EXPECT_GT(seedDifference, 0.5);
    // Both ends stay exact.
    EXPECT_EQ(b.PositionAt(0), 100);
    EXPECT_EQ(b.PositionAt(b.Duration()), 100);
}

TEST(CsvProfile, InterpolatesBetweenPointsAndHoldsOutside) {
    std::string error;
    const auto profile = MotionProfile::FromCsvText(
        "time_s,position_mm\r\n0.5,10\r\n\r\n1.5, 30\r\n2.5,-10\r\n", "trace", &error);
    ASSERT_TRUE(profile) << error;
    EXPECT_DOUBLE_EQ(profile->Duration(), 2.5);
    EXPECT_DOUBLE_EQ(profile->PositionAt(0), 10);
    EXPECT_DOUBLE_EQ(profile->PositionAt(0.5), 10);
    EXPECT_DOUBLE_EQ(profile->PositionAt(1.0), 20);
    EXPECT_DOUBLE_EQ(profile->PositionAt(2.0), 10);
    EXPECT_DOUBLE_EQ(profile->PositionAt(9.0), -10);
    EXPECT_DOUBLE_EQ(profile->SpeedAt(1.0), 20);
    EXPECT_DOUBLE_EQ(profile->SpeedAt(2.0), -40);
    EXPECT_DOUBLE_EQ(profile->SpeedAt(0.2), 0);
}

TEST(CsvProfile, RefusesMalformedTextSayingWhere) {
    struct Case {
        const char* text;
        const char* where;
    };
    // The cases are fewer than two points, a bad or wrong number of fields, a NaN, a repeated or
    // falling time, a negative time, and a header that is not on the first line.
    const Case cases[] = {
        {"", "at least two"},
        {"0,1\n", "at least two"},
        {"time_s,position_mm\n", "at least two"},
        {"0,1\nabc,2\n", "line 2"},
        {"0,1\n1\n", "line 2"},
        {"0,1\n1,2,3\n", "line 2"},
        {"0,1\n1;2\n", "line 2"},
        {"0,1\n1,nan\n", "line 2"},
        {"0,1\n1,2\n1,3\n", "line 3"},
        {"0,1\n2,2\n1,3\n", "line 3"},
        {"-1,0\n1,2\n", "line 1"},
        {"0,0\ntime_s,position_mm\n1,1\n", "line 2"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MotionProfile::FromCsvText(c.text, "trace.csv", &error)) << c.text;
        // The error must name the source passed in.
        EXPECT_NE(error.find("trace.csv"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(CsvProfile, ReadsAFileAndNamesAMissingOne) {
    const std::string path = testing::TempDir() + "profile_test_trace.csv";
    {
        std::ofstream out(path);
        out << "0,0\n1,25\n";
    }
    std::string error;
    const auto profile = MotionProfile::FromCsvFile(path, &error);
    ASSERT_TRUE(profile) << error;
    EXPECT_DOUBLE_EQ(profile->PositionAt(0.5), 12.5);
    std::remove(path.c_str());

    // Once the file is removed, loading fails and the error names its path.
    EXPECT_FALSE(MotionProfile::FromCsvFile(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
}  // namespace tavrix::sim
