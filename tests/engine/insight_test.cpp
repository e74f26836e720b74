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

// The analytic figures of the lift over [from, to], the part of it the analysis takes for
// the concentric phase.
struct Analytic {
    double meanVelocity, meanPropulsiveVelocity, peakVelocity, meanPower, peakPower;
};

Analytic AnalyticOf(const SineLift& lift, double from, double to) {
    Analytic a{};
    a.meanVelocity = (lift.Position(to) - lift.Position(from)) / (to - from);
    double end = to;
    if (lift.Brakes())
        end = std::min(to, std::acos(-kGravity / (lift.peak * lift.omega())) / lift.omega());
    a.meanPropulsiveVelocity = (lift.Position(end) - lift.Position(from)) / (end - from);
    // m (g + a) v integrates to m g (rise) plus the change of m v^2 / 2.
    const double v0 = lift.Velocity(from), v1 = lift.Velocity(to);
    a.meanPower = lift.loadKg * (kGravity * a.meanVelocity + (v1 * v1 - v0 * v0) / 2 / (to - from));
    for (int i = 0; i <= 100000; ++i) {
        const double t = from + (to - from) * i / 100000;
        a.peakVelocity = std::max(a.peakVelocity, lift.Velocity(t));
        a.peakPower = std::max(a.peakPower,
                               lift.loadKg * (kGravity + lift.Acceleration(t)) * lift.Velocity(t));
    }
    return a;
}

constexpr double kRestS = 2.0, kLowerS = 1.2, kBottomPauseS = 0.5, kTopPauseS = 1.0;
constexpr int kLifts = 3;  // the first only opens the count

// The lifts with smooth half-sine lowerings, as "time_s,position_mm" at 1 ms.
sim::MotionProfile ProfileOf(const SineLift& lift) {
    std::ostringstream csv;
    csv.precision(12);
    const double range = lift.rangeMm();
    double t = 0;
    auto emit = [&](double dt, auto&& position) {
        const int steps = static_cast<int>(std::ceil(dt / 0.001));
        for (int i = 1; i <= steps; ++i)
            csv << t + dt * i / steps << ',' << position(dt * i / steps) << '\n';
        t += dt;
    };
    csv << "0," << range << '\n';
    emit(kRestS, [&](double) { return range; });
    for (int rep = 0; rep < kLifts; ++rep) {
        emit(kLowerS, [&](double s) { return range * (1 + std::cos(kPi * s / kLowerS)) / 2; });
        emit(kBottomPauseS, [](double) { return 0.0; });
        emit(lift.duration, [&](double s) { return 1000 * lift.Position(s); });
        emit(kTopPauseS, [&](double) { return range; });
    }
    std::string error;
    auto profile = sim::MotionProfile::FromCsvText(csv.str(), "lift", &error);
    EXPECT_TRUE(profile) << error;
    return *profile;
}

// Where the analysis puts the concentric phase of lift `rep`, in the lift's own time: from
// the first record faster than 20 mm/s to the first slower than 15 mm/s (a still record
// carries no time of its own: the phase ends at the step before it).
std::pair<double, double> PhaseOf(const sim::MotionProfile& profile, const SineLift& lift, int rep,
                                  sim::RecordLink link) {
    const double start = kRestS + rep * (kLowerS + kBottomPauseS + lift.duration + kTopPauseS) +
                         kLowerS + kBottomPauseS;
    const BoardScales scales = ScalesForBoardType(1);
    double from = -1, last = 0;
    for (const sim::BoardRecord& r : sim::CaptureRecords(profile, 1, link)) {
        if (r.time < start)
            continue;
        const double speed = r.periodTicks == 0
                                 ? 0
                                 : sim::CountsPerRecord(link) * scales.PositionScale * 1000 /
                                       (r.periodTicks * static_cast<double>(scales.PeriodScale));
        if (from < 0 && speed > 20)
            from = r.time;
        if (from >= 0 && speed < 15)
            return {from - start, (r.periodTicks == 0 ? last : r.time) - start};
        last = r.time;
    }
    ADD_FAILURE() << "no phase";
    return {0, lift.duration};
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

TEST(Insight, SineLiftsMatchTheirAnalyticFigures) {
    const SineLift lifts[] = {
        {0.6, 1.0, 60},
        {1.0, 0.8, 100},  // no braking
        {1.6, 0.35, 50},
        {2.0, 0.3, 40},  // deceleration beyond g near the top
    };
    double worst[5] = {};
    for (const SineLift& lift : lifts) {
        const sim::MotionProfile profile = ProfileOf(lift);
        for (LinkKind kind : {LinkKind::Serial, LinkKind::Hid}) {
            SCOPED_TRACE(testing::Message()
                         << "peak " << lift.peak << " m/s over " << lift.duration << " s, "
                         << (kind == LinkKind::Serial ? "serial" : "hid"));
            const auto link =
                kind == LinkKind::Serial ? sim::RecordLink::Serial : sim::RecordLink::Hid;
            const auto rows = InsightOf(profile, static_cast<float>(lift.loadKg), kind);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(kLifts - 1));
            for (int rep = 1; rep < kLifts; ++rep) {
                const auto [from, to] = PhaseOf(profile, lift, rep, link);
                const Analytic a = AnalyticOf(lift, from, to);
                const RepetitionFigures& f = rows[static_cast<std::size_t>(rep - 1)].figures;
                const struct {
                    double value, analytic, tolerance;
                    double& worst;
                } checks[] = {
                    {f.meanVelocity, a.meanVelocity, 0.02, worst[0]},
                    {f.meanPropulsiveVelocity, a.meanPropulsiveVelocity, 0.02, worst[1]},
                    {f.peakVelocity, a.peakVelocity, 0.02, worst[2]},
                    {f.peakPower, a.peakPower, 0.02, worst[3]},
                    {f.meanPower, a.meanPower, 0.02, worst[4]},
                };
                for (const auto& c : checks) {
                    EXPECT_NEAR(c.value, c.analytic, c.tolerance * c.analytic);
                    c.worst = std::max(c.worst, std::fabs(c.value / c.analytic - 1));
                }
                if (lift.Brakes())
                    EXPECT_GT(f.meanPropulsiveVelocity, f.meanVelocity);
                else
                    EXPECT_EQ(f.meanPropulsiveVelocity, f.meanVelocity);
            }
        }
    }
    std::printf(
        "worst relative errors: mean velocity %.2f %%, propulsive %.2f %%, peak velocity "
        "%.2f %%, peak power %.2f %%, mean power %.2f %%\n",
        100 * worst[0], 100 * worst[1], 100 * worst[2], 100 * worst[3], 100 * worst[4]);
}

// The model the sliding fit must agree with: each sample's window chosen and its parabola
// fitted from scratch, about the sample itself.
Kinematics BruteForceKinematics(const std::vector<TracePoint>& trace) {
    const std::size_t n = trace.size();
    Kinematics k;
    k.velocity.resize(n);
    k.acceleration.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t0 = trace[i].time, p0 = trace[i].position;
        std::size_t lo = i, hi = i;
        while (lo > 0 && (t0 - trace[lo - 1].time <= kSmoothingHalfWindow ||
                          i - lo < static_cast<std::size_t>(kMinNeighbours)))
            --lo;
        while (hi + 1 < n && (trace[hi + 1].time - t0 <= kSmoothingHalfWindow ||
                              hi - i < static_cast<std::size_t>(kMinNeighbours)))
            ++hi;
        double s[5] = {}, q[3] = {};
        for (std::size_t j = lo; j <= hi; ++j) {
            const double x = trace[j].time - t0, y = trace[j].position - p0;
            for (int e = 0; e < 5; ++e)
                s[e] += std::pow(x, e);
            for (int e = 0; e < 3; ++e)
                q[e] += std::pow(x, e) * y;
        }
        // y = c0 + c1 x + c2 x² at x = 0: slope c1, curvature 2 c2.
        const double det = s[0] * (s[2] * s[4] - s[3] * s[3]) - s[1] * (s[1] * s[4] - s[3] * s[2]) +
                           s[2] * (s[1] * s[3] - s[2] * s[2]);
        const double c1 = (s[0] * (q[1] * s[4] - s[3] * q[2]) - q[0] * (s[1] * s[4] - s[3] * s[2]) +
                           s[2] * (s[1] * q[2] - q[1] * s[2])) /
                          det;
        const double c2 = (s[0] * (s[2] * q[2] - q[1] * s[3]) - s[1] * (s[1] * q[2] - q[1] * s[2]) +
                           q[0] * (s[1] * s[3] - s[2] * s[2])) /
                          det;
        k.velocity[i] = c1 / 1000;
        k.acceleration[i] = 2 * c2 / 1000;
    }
    return k;
}

// A concentric phase as the board reports it: a half-sine speed of `peak` mm/s over
// `duration` s from `start` s, either one record every `countsPerRecord` counts of `stepMm`
// with its time on the board's 0.2 µs tick (serial), or one record every `period` s with the
// position at the count it has reached (USB). Positions sit far from zero, as they do in a
// set.
std::vector<TracePoint> PhaseTrace(double start, double peak, double duration, double stepMm,
                                   int countsPerRecord, double period) {
    const double omega = kPi / duration, range = 2 * peak / omega;
    const auto position = [&](double s) { return peak / omega * (1 - std::cos(omega * s)); };
    std::vector<TracePoint> trace;
    const double base = 2000;
    if (period > 0) {
        for (double s = 0; s <= duration; s += period)
            trace.push_back({start + s, base + stepMm * std::floor(position(s) / stepMm)});
        return trace;
    }
    const double rise = stepMm * countsPerRecord;
    for (double p = 0; p <= range; p += rise) {
        const double s = std::acos(std::max(-1.0, 1 - p * omega / peak)) / omega;
        const double tick = 0.2e-6;
        const double t = start + tick * std::round(s / tick);
        if (trace.empty() || t > trace.back().time)
            trace.push_back({t, base + p});
    }
    return trace;
}

TEST(Insight, KinematicsMatchAFreshFitAtEverySample) {
    struct Case {
        const char* name;
        std::vector<TracePoint> trace;
    } cases[] = {
        {"serial, quick lift", PhaseTrace(12.5, 1600, 0.35, 0.2, 6, 0)},
        {"serial, slow grind", PhaseTrace(40, 250, 2.5, 0.2, 6, 0)},
        {"usb at 8,000 a second", PhaseTrace(7, 900, 0.8, 0.05, 1, 1.0 / 8000)},
        {"usb an hour in", PhaseTrace(3600, 700, 1.0, 0.05, 1, 1.0 / 8000)},
        {"sparse: fewer samples than a window", PhaseTrace(3, 300, 1.0, 0.2, 200, 0)},
        {"three samples", {{1.0, 100}, {1.01, 103}, {1.03, 110}}},
        {"four samples", {{1.0, 100}, {1.001, 100.5}, {1.2, 150}, {1.21, 151}}},
        {"a pause inside the phase",
         {{0, 0}, {0.004, 1}, {0.008, 2}, {0.012, 3}, {0.3, 4}, {0.304, 6}, {0.308, 8},
          {0.312, 10}, {0.316, 12}, {0.9, 13}, {0.901, 14}}},
    };
    double worstVelocity = 0, worstAcceleration = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.trace.size() << " samples");
        ASSERT_GE(c.trace.size(), 3u);
        const Kinematics fast = KinematicsOf(c.trace);
        const Kinematics model = BruteForceKinematics(c.trace);
        double vScale = 0, aScale = 0;
        for (std::size_t i = 0; i < c.trace.size(); ++i) {
            vScale = std::max(vScale, std::fabs(model.velocity[i]));
            aScale = std::max(aScale, std::fabs(model.acceleration[i]));
        }
        for (std::size_t i = 0; i < c.trace.size(); ++i) {
            const double dv = std::fabs(fast.velocity[i] - model.velocity[i]) / vScale;
            const double da = std::fabs(fast.acceleration[i] - model.acceleration[i]) / aScale;
            // Rounding apart: a window a tenth of a millisecond narrower moves them by 1e-5 or more.
            ASSERT_LT(dv, 1e-8) << "velocity at sample " << i;
            ASSERT_LT(da, 1e-8) << "acceleration at sample " << i;
            worstVelocity = std::max(worstVelocity, dv);
            worstAcceleration = std::max(worstAcceleration, da);
        }
    }
    std::printf("worst difference from the fresh fit, of the largest value: velocity %.1e, "
                "acceleration %.1e\n",
                worstVelocity, worstAcceleration);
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

TEST(Insight, SetStartsAgainAtTheFirstCountedLiftAndFeedsTheInnerDisplay) {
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
        ASSERT_EQ(display.Set().Rows().size(), 2u) << "run " << run;
    }
    EXPECT_EQ(list.finished.size(), 4u);
    EXPECT_EQ(display.Set().Rows().front().number, 1);
}

TEST(Insight, TableUsesTheLocaleAndItsDecimals) {
    SetTracker set;
    RepetitionFigures a{0.6125, 0.7004, 1.23449, 400.06, 1234.55};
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
              "VelocityLoss;CutOff\r\n"
              "1;0,613;0,700;1,234;400,1;1234,6;0,0;0\r\n"
              "2;0,450;0,700;1,234;400,1;1234,6;26,5;1\r\n");
}

}  // namespace
}  // namespace tavrix
