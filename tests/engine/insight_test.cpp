#include "engine/insight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "engine/body_share.h"
#include "recording_display.h"
#include "simulation/captures.h"
#include "simulation/motion_profile.h"

namespace tavrix {
namespace {

constexpr double kPi = std::numbers::pi;

// A lift whose speed is a half sine: v(t) = peak sin(pi t / T) for t in [0, T]. With
// peak pi / T above g the bar ends by decelerating faster than gravity: a braking part.
struct SineLift {
    double peak;      // m/s
    double duration;  // s
    double loadKg;

    double omega() const { return kPi / duration; }
    double rangeMm() const { return 1000 * 2 * peak / omega(); }
    double Position(double t) const { return peak / omega() * (1 - std::cos(omega() * t)); }
    double Velocity(double t) const { return peak * std::sin(omega() * t); }
    double Acceleration(double t) const { return peak * omega() * std::cos(omega() * t); }
    bool Brakes() const { return peak * omega() > kGravity; }
};

// The analytic figures of the whole lift, from rest to rest.
struct Analytic {
    double meanVelocity, meanPropulsiveVelocity, peakVelocity, meanPower, peakPower;
};

Analytic AnalyticOf(const SineLift& lift) {
    Analytic a{};
    const double to = lift.duration;
    a.meanVelocity = lift.Position(to) / to;
    double end = to;
    if (lift.Brakes())
        end = std::acos(-kGravity / (lift.peak * lift.omega())) / lift.omega();
    a.meanPropulsiveVelocity = lift.Position(end) / end;
    // At rest at both ends, m (g + a) v integrates to m g (rise).
    a.meanPower = lift.loadKg * kGravity * a.meanVelocity;
    for (int i = 0; i <= 100000; ++i) {
        const double t = to * i / 100000;
        a.peakVelocity = std::max(a.peakVelocity, lift.Velocity(t));
        a.peakPower = std::max(a.peakPower,
                               lift.loadKg * (kGravity + lift.Acceleration(t)) * lift.Velocity(t));
    }
    return a;
}

constexpr double kRestS = 2.0, kLowerS = 1.2, kTopPauseS = 1.0;
constexpr int kLifts = 3;

// A bar's vibration laid over the movement.
struct Vibration {
    double amplitudeMm = 0;
    double hz = 0;
};

// The lifts with smooth half-sine lowerings, as "time_s,position_mm" at 1 ms (0.5 ms with a
// vibration, so its waves are drawn smoothly).
sim::MotionProfile ProfileOf(const SineLift& lift, double bottomPauseS = 0.5,
                             Vibration vibration = {}) {
    std::ostringstream csv;
    csv.precision(12);
    const double range = lift.rangeMm();
    const double dt = vibration.hz > 0 ? 0.0005 : 0.001;
    double t = 0;
    auto shake = [&](double at) {
        return vibration.amplitudeMm * std::sin(2 * kPi * vibration.hz * at);
    };
    auto emit = [&](double span, auto&& position) {
        const int steps = static_cast<int>(std::ceil(span / dt));
        for (int i = 1; i <= steps; ++i) {
            const double at = t + span * i / steps;
            csv << at << ',' << position(span * i / steps) + shake(at) << '\n';
        }
        t += span;
    };
    csv << "0," << range << '\n';
    emit(kRestS, [&](double) { return range; });
    for (int rep = 0; rep < kLifts; ++rep) {
        emit(kLowerS, [&](double s) { return range * (1 + std::cos(kPi * s / kLowerS)) / 2; });
        if (bottomPauseS > 0)
            emit(bottomPauseS, [](double) { return 0.0; });
        emit(lift.duration, [&](double s) { return 1000 * lift.Position(s); });
        emit(kTopPauseS, [&](double) { return range; });
    }
    std::string error;
    auto profile = sim::MotionProfile::FromCsvText(csv.str(), "lift", &error);
    EXPECT_TRUE(profile) << error;
    return *profile;
}

// The figures tavrix works out for a capture of the profile on the given link.
std::vector<SetRow> InsightOf(const sim::MotionProfile& profile, float loadKg, LinkKind kind,
                              float cutoff = 20) {
    TestParameters test;
    test.Vmax = 1000;
    test.UpperLimitPct = 110;
    test.LowerLimitPct = 90;
    test.MinShiftMm = 100;
    test.LoadKg = loadKg;
    test.VelocityLossCutoffPct = cutoff;
    LinkState link;
    const BoardScales scales = ScalesForBoardType(1);
    UseBoardScales(link, scales);
    link.Kind = kind;
    const std::vector<std::uint8_t> bytes =
        kind == LinkKind::Serial ? sim::SerialCapture(profile, 1) : sim::HidCapture(profile, 1);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));

    test::RecordingDisplay list;
    InsightDisplay display(list, test);
    TextLocale locale;
    AcquisitionSession session(link, test, locale, display);
    session.ReplayCapture(in, kind);  // recording stays off: the figures must not need it
    EXPECT_EQ(session.SampleCount(), 0);
    return display.Set().Rows();
}

// Lifts from 0.2 to 1.6 m/s peak, two of them braking beyond g near the top.
const SineLift kSineLifts[] = {
    {0.2, 3.0, 100}, {0.6, 1.0, 60}, {1.0, 0.8, 100}, {1.6, 0.35, 50}, {1.6, 0.6, 40},
};

TEST(Insight, HalfSineLiftsFromRestToRestMatchTheirClosedForms) {
    // Relative errors against the closed form: mean velocity, concentric and eccentric
    // durations and eccentric speed within 1 % over USB and 2 % over serial; the propulsive
    // and peak velocities and the peak power within 2 %; the range within one record's step.
    double worst[2][8] = {};
    const char* names[8] = {"mean velocity",   "concentric duration", "eccentric duration",
                            "eccentric speed", "propulsive velocity", "peak velocity",
                            "peak power",      "mean power - m g v"};
    for (const SineLift& lift : kSineLifts) {
        for (double pause : {0.5, 0.0}) {
            const sim::MotionProfile profile = ProfileOf(lift, pause);
            const Analytic a = AnalyticOf(lift);
            for (LinkKind kind : {LinkKind::Hid, LinkKind::Serial}) {
                const bool usb = kind == LinkKind::Hid;
                SCOPED_TRACE(testing::Message()
                             << "peak " << lift.peak << " m/s over " << lift.duration
                             << " s, pause " << pause << " s, " << (usb ? "usb" : "serial"));
                const double timing = usb ? 0.01 : 0.02;
                const double step = ScalesForBoardType(1).PositionScale * (usb ? 1 : 6);
                const auto rows = InsightOf(profile, static_cast<float>(lift.loadKg), kind);
                ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLifts));
                for (const SetRow& row : rows) {
                    const RepetitionFigures& f = row.figures;
                    EXPECT_TRUE(row.valid);
                    EXPECT_NEAR(f.rangeOfMotion, lift.rangeMm(), step);
                    EXPECT_NEAR(f.meanPower, lift.loadKg * kGravity * f.meanVelocity,
                                0.005 * f.meanPower);
                    const struct {
                        double value, expected, tolerance;
                    } checks[] = {
                        {f.meanVelocity, a.meanVelocity, timing},
                        {f.concentricDuration, lift.duration, timing},
                        {f.eccentricDuration, kLowerS, timing},
                        {f.eccentricMeanVelocity, lift.rangeMm() / 1000 / kLowerS, timing},
                        {f.meanPropulsiveVelocity, a.meanPropulsiveVelocity, 0.02},
                        {f.peakVelocity, a.peakVelocity, 0.02},
                        {f.peakPower, a.peakPower, 0.02},
                        {f.meanPower, a.meanPower, 0.02},
                    };
                    for (std::size_t c = 0; c < std::size(checks); ++c) {
                        EXPECT_NEAR(checks[c].value, checks[c].expected,
                                    checks[c].tolerance * checks[c].expected)
                            << names[c] << ", repetition " << row.number;
                        double& w = worst[usb ? 0 : 1][c];
                        w = std::max(w, std::fabs(checks[c].value / checks[c].expected - 1));
                    }
                }
            }
        }
    }
    for (int link = 0; link < 2; ++link) {
        std::printf("%s worst relative errors:", link == 0 ? "usb" : "serial");
        for (int c = 0; c < 8; ++c)
            std::printf(" %s %.2f %%;", names[c], 100 * worst[link][c]);
        std::printf("\n");
    }
}

TEST(Insight, ABarsVibrationStaysOutOfTheFigures) {
    // 0.8 mm at 20 Hz over the whole set, on USB: every lift, with a pause at the bottom and
    // touch-and-go. At the ends of the slowest (0.2 m/s peak) the vibration's 100 mm/s swamps
    // the bar's own speed for a tenth of a second, and the records found at the top or the
    // bottom may lie anywhere in the rest; in the shortest (0.35 s) the vibration's
    // acceleration is above the lift's at its turns. No lift counts twice.
    double worst[4] = {};
    for (const SineLift& lift : kSineLifts) {
        for (double pause : {0.5, 0.0}) {
            SCOPED_TRACE(testing::Message() << "peak " << lift.peak << " m/s over " << lift.duration
                                            << " s, pause " << pause << " s");
            const auto rows = InsightOf(ProfileOf(lift, pause, {0.8, 20}),
                                        static_cast<float>(lift.loadKg), LinkKind::Hid);
            const Analytic a = AnalyticOf(lift);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLifts));
            for (const SetRow& row : rows) {
                const RepetitionFigures& f = row.figures;
                EXPECT_TRUE(row.valid);
                const struct {
                    double value, expected, tolerance;
                } checks[] = {
                    {f.meanVelocity, a.meanVelocity, 0.03},
                    {f.meanPropulsiveVelocity, a.meanPropulsiveVelocity, 0.03},
                    {f.peakVelocity, a.peakVelocity, 0.05},
                    {f.peakPower, a.peakPower, 0.15},
                };
                for (std::size_t c = 0; c < std::size(checks); ++c) {
                    EXPECT_NEAR(checks[c].value, checks[c].expected,
                                checks[c].tolerance * checks[c].expected)
                        << "figure " << c << ", repetition " << row.number;
                    worst[c] =
                        std::max(worst[c], std::fabs(checks[c].value / checks[c].expected - 1));
                }
            }
        }
    }
    std::printf(
        "with a vibration, worst relative errors: mean %.2f %%, propulsive %.2f %%, "
        "peak velocity %.2f %%, peak power %.2f %%\n",
        100 * worst[0], 100 * worst[1], 100 * worst[2], 100 * worst[3]);
}

TEST(Insight, ZeroLagLowPassKeepsSlowMovementsInPlaceAndStopsFastOnes) {
    const double step = 0.001;
    std::vector<double> slow(4000), fast(4000);
    for (std::size_t i = 0; i < slow.size(); ++i) {
        const double t = step * static_cast<double>(i);
        slow[i] = std::sin(2 * kPi * 1 * t);
        fast[i] = std::sin(2 * kPi * 40 * t);
    }
    const auto s = ZeroLagLowPass(slow, step, 10);
    const auto f = ZeroLagLowPass(fast, step, 10);
    double slowError = 0, fastLeft = 0;
    for (std::size_t i = 1000; i < 3000; ++i) {  // away from the ends
        slowError = std::max(slowError, std::fabs(s[i] - slow[i]));
        fastLeft = std::max(fastLeft, std::fabs(f[i]));
    }
    EXPECT_LT(slowError, 1e-3);  // no lag: a 1 Hz wave comes out where it went in
    EXPECT_LT(fastLeft, 0.01);   // 40 Hz: 1 / (1 + 4^4) in amplitude
    const auto still = ZeroLagLowPass(std::vector<double>(50, 7.5), step, 10);
    for (double v : still)
        EXPECT_NEAR(v, 7.5, 1e-12);
}

TEST(Insight, VelocityLossAndCutOffFollowTheBestRepetitionSoFar) {
    struct Case {
        const char* name;
        std::vector<double> means;
        float cutoff;
        std::vector<double> losses;
        std::vector<bool> cutOff;
        int firstCutOff;  // index, -1 for none
    } cases[] = {
        {"steady fall", {1.0, 0.9, 0.8, 0.7}, 20, {0, 10, 20, 30}, {0, 0, 1, 1}, 2},
        {"best later", {0.8, 1.0, 0.85, 0.79}, 20, {0, 0, 15, 21}, {0, 0, 0, 1}, 3},
        {"recovers, stays cut", {1.0, 0.75, 0.95}, 20, {0, 25, 5}, {0, 1, 1}, 1},
        {"off", {1.0, 0.5, 0.4}, 0, {0, 50, 60}, {0, 0, 0}, -1},
        {"just under", {1.0, 0.801}, 20, {0, 19.9}, {0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTracker set;
        for (std::size_t i = 0; i < c.means.size(); ++i) {
            RepetitionFigures f;
            f.meanVelocity = c.means[i];
            const SetRow& row = set.Add(static_cast<std::int32_t>(i + 1), f, kInBand, c.cutoff);
            EXPECT_NEAR(row.velocityLoss, c.losses[i], 1e-9);
            EXPECT_EQ(row.cutOff, c.cutOff[i]) << "repetition " << i + 1;
            EXPECT_EQ(row.firstCutOff, static_cast<int>(i) == c.firstCutOff);
        }
    }
}

TEST(Insight, SetStartsAgainAtTheFirstMovementAndFeedsTheInnerDisplay) {
    const SineLift lift{1.0, 0.8, 80};
    TestParameters test;
    test.Vmax = 1000;
    test.MinShiftMm = 100;
    test.LoadKg = 80;
    LinkState link;
    UseBoardScales(link, ScalesForBoardType(1));
    link.Kind = LinkKind::Serial;
    const std::vector<std::uint8_t> bytes = sim::SerialCapture(ProfileOf(lift), 1);

    test::RecordingDisplay list;
    InsightDisplay display(list, test);
    TextLocale locale;
    AcquisitionSession session(link, test, locale, display);
    for (int run = 0; run < 2; ++run) {
        session.Begin();
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        session.ReplayCapture(in, LinkKind::Serial);
        ASSERT_EQ(display.Set().Rows().size(), 3u) << "run " << run;
    }
    EXPECT_EQ(list.finished.size(), 6u);
    EXPECT_EQ(display.Set().Rows().front().number, 1);
}

TEST(Insight, TableUsesTheLocaleAndItsDecimals) {
    SetTracker set;
    RepetitionFigures a{0.6125, 0.7004, 1.23449, 400.06, 1234.55, 0.81251, 497.5, 0.6004, 0.8281};
    RepetitionFigures b = a;
    b.meanVelocity = 0.45;
    set.Add(1, a, kInBand, 20);
    set.Add(2, b, kBelowBand, 20);
    TextLocale comma;
    comma.decimalPoint = ',';
    std::ostringstream out;
    WriteInsightTable(out, set.Rows(), comma, "\r\n");
    EXPECT_EQ(out.str(),
              "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;"
              "VelocityLoss;CutOff;ConcentricDuration;RangeOfMotion;EccentricDuration;"
              "EccentricMeanVelocity;Valid\r\n"
              "1;0,613;0,700;1,234;400,1;1234,6;0,0;0;0,813;498;0,600;0,828;1\r\n"
              "2;0,450;0,700;1,234;400,1;1234,6;26,5;1;0,813;498;0,600;0,828;1\r\n");
}

// The body moves with the bar in the lifts named for it, however the coach typed the name; any
// other name, a variant included, starts at none until the coach sets it.
TEST(BodyShare, TheLiftsThatMoveTheBodyStartAtAllOfItTheOthersAtNone) {
    const struct {
        const char* exercise;
        float pct;
    } cases[] = {{"Squat", 100},
                 {"  jump   SQUAT ", 100},
                 {"Lunge", 100},
                 {"Front squat", 100},
                 {"Bench press", 0},
                 {"Deadlift", 0},
                 {"Squat jump", 0},
                 {"Squats", 0},
                 {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DefaultBodySharePct(c.exercise), c.pct) << '"' << c.exercise << '"';
    // The mass that moves: the load and the share of the body; a share outside 0 to 100 % is
    // held to it.
    TestParameters test;
    test.LoadKg = 80;
    test.BodyMassKg = 72.5f;
    test.BodySharePct = 100;
    EXPECT_DOUBLE_EQ(MovingMassKg(test), 152.5);
    EXPECT_DOUBLE_EQ(BodyPartKg(test), 72.5);
    test.BodySharePct = 150;
    EXPECT_DOUBLE_EQ(MovingMassKg(test), 152.5);
    test.BodySharePct = 0;
    EXPECT_DOUBLE_EQ(MovingMassKg(test), 80);
}

}  // namespace
}  // namespace tavrix
