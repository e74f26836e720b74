// The training figures of real recorded sets: each set's lifts, rebuilt from the recording
// device's speed profiles, are streamed as board records and analysed; velocity loss, power
// and cut-off must agree with what the device's own mean velocities give.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "engine/insight.h"
#include "simulation/captures.h"
#include "simulation/motion_profile.h"

namespace tavrix {
namespace {

constexpr double kTickMm = 2.718;  // the device's encoder step
constexpr double kPoundKg = 0.45359237;

struct Lift {
    double meanVelocity;  // m/s, the device's
    double rangeMm;
    double durationS;
    std::vector<double> tickPeriods;  // s, the device's smoothed profile, every 5th tick
};

struct RecordedSet {
    std::string name;
    double loadKg;
    std::vector<Lift> lifts;
};

// The integers of the packed profile: "a.bbbb" holds a and bbbb, values of 10000 and more
// stand alone, zeros are gaps.
std::vector<double> ProfileOf(const QJsonArray& data) {
    std::vector<double> periods;
    bool inProfile = false;
    for (const QJsonValue& v : data) {
        const double x = v.toString().toDouble();
        if (x == -9876) {
            inProfile = true;
            continue;
        }
        if (!inProfile)
            continue;
        if (x == -6789)
            break;
        if (x <= 0)
            continue;
        if (x >= 10000) {
            periods.push_back(x * 1e-5);
            continue;
        }
        const double whole = std::floor(x);
        const double part = std::round((x - whole) * 10000);
        periods.push_back(whole * 1e-5);
        if (part > 0)
            periods.push_back(part * 1e-5);
    }
    return periods;
}

// Sets of bench press, squat and deadlift whose every repetition is a plausible lift with a
// speed profile; sets holding one of the device's artefacts are left out whole, since a
// velocity loss is only as good as the set's best repetition.
std::vector<RecordedSet> RecordedSets(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    std::vector<RecordedSet> sets;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject s = it.value().toObject();
        const QString exercise = s.value("exercise").toString();
        if (s.value("removed").toBool() ||
            !(exercise == "Bench" || exercise == "Squat" || exercise == "Deadlift"))
            continue;
        bool weightOk = false;
        const double weight = s.value("weight").toString().toDouble(&weightOk);
        if (!weightOk || weight <= 0)
            continue;
        RecordedSet set{(exercise + " " + it.key()).toStdString(),
                        s.value("metric").toString() == "kgs" ? weight : weight * kPoundKg,
                        {}};
        bool plausible = true;
        for (const QJsonValue& r : s.value("reps").toArray()) {
            const QJsonObject rep = r.toObject();
            if (rep.value("removed").toBool())
                continue;
            const QJsonArray d = rep.value("data").toArray();
            if (!rep.value("isValid").toBool() || d.size() < 26 || d[0].toString() != "-3456.0") {
                plausible = false;
                break;
            }
            Lift lift{d[2].toString().toDouble(), d[3].toString().toDouble(),
                      d[7].toString().toDouble() * 1e-6, ProfileOf(d)};
            plausible = lift.meanVelocity > 0.05 && lift.meanVelocity < 2.5 &&
                        lift.rangeMm >= 150 && lift.tickPeriods.size() >= 3 &&
                        std::fabs(lift.rangeMm / 1000 / lift.durationS - lift.meanVelocity) < 0.005;
            if (!plausible)
                break;
            set.lifts.push_back(std::move(lift));
        }
        if (plausible && set.lifts.size() >= 3)
            sets.push_back(std::move(set));
    }
    return sets;
}

// How a rebuilt lift begins and ends. The device's profile starts some ticks into the lift,
// already at speed; the analysis takes the concentric phase from its second step up.
enum class Ends {
    // The first and last samples stand for the ticks beyond them: the lift starts at the
    // speed the device first measured, as its own timing does.
    AsRecorded,
    // Speed grows from rest as under a constant force up to the first sample, and falls back
    // to rest after the last one: the bar at rest at both ends of the phase.
    FromRest,
};

// A lift's position over time: tick k at k times the range over the ticks; the time between
// ticks follows the profile (sample j sits near tick 5j + 13.5), stretched so the lift lasts
// what the device measured.
std::vector<std::pair<double, double>> TraceOf(const Lift& lift, Ends ends) {
    const int ticks = std::max(2, static_cast<int>(std::lround(lift.rangeMm / kTickMm)));
    const auto& p = lift.tickPeriods;
    const double first = 13.5, last = 5.0 * static_cast<double>(p.size() - 1) + 13.5;
    std::vector<double> period(static_cast<std::size_t>(ticks));
    for (int k = 0; k < ticks; ++k) {
        const double centre = k + 0.5;
        const double j = std::clamp((centre - first) / 5, 0.0, static_cast<double>(p.size() - 1));
        const auto i = std::min(static_cast<std::size_t>(j), p.size() - 2);
        const double w = j - static_cast<double>(i);
        double d = p[i] * (1 - w) + p[i + 1] * w;
        if (ends == Ends::FromRest && centre < first)
            d /= std::sqrt(centre / first);  // speed grows with the root of the distance
        if (ends == Ends::FromRest && centre > last && ticks > last)
            d /= std::sqrt(std::max(ticks - centre, 0.5) / (ticks - last));
        period[static_cast<std::size_t>(k)] = d;
    }
    double total = 0;
    for (double d : period)
        total += d;
    const double stretch = lift.durationS / total;
    std::vector<std::pair<double, double>> trace{{0, 0}};
    double t = 0;
    for (int k = 0; k < ticks; ++k) {
        t += period[static_cast<std::size_t>(k)] * stretch;
        trace.emplace_back(t, lift.rangeMm * (k + 1) / ticks);
    }
    return trace;
}

// The set as the board would follow it: at rest at the top, then for each lift a smooth
// lowering to the floor, a pause, the lift and a pause at its top.
sim::MotionProfile ProfileOfSet(const RecordedSet& set, Ends ends) {
    std::ostringstream csv;
    csv.precision(9);
    double t = 0, top = set.lifts.front().rangeMm;
    csv << "0," << top << '\n';
    auto hold = [&](double dt) {
        t += dt;
        csv << t << ',' << top << '\n';
    };
    auto lower = [&] {
        for (int i = 1; i <= 100; ++i)
            csv << t + 1.2 * i / 100 << ',' << top * (1 + std::cos(std::numbers::pi * i / 100)) / 2
                << '\n';
        t += 1.2;
        top = 0;
        hold(0.5);
    };
    hold(2.0);
    std::vector<const Lift*> lifts;
    for (const Lift& l : set.lifts)
        lifts.push_back(&l);
    for (const Lift* lift : lifts) {
        lower();
        const double start = t;
        for (const auto& [dt, p] : TraceOf(*lift, ends)) {
            if (dt > 0)
                csv << start + dt << ',' << p << '\n';
        }
        t = start + lift->durationS;
        top = lift->rangeMm;
        hold(1.0);
    }
    std::string error;
    auto profile = sim::MotionProfile::FromCsvText(csv.str(), set.name, &error);
    EXPECT_TRUE(profile) << error;
    return *profile;
}

std::vector<std::uint8_t> CaptureOf(const RecordedSet& set, Ends ends) {
    return sim::HidCapture(ProfileOfSet(set, ends), 1);
}

std::vector<SetRow> Analysed(const RecordedSet& set, float cutoff, Ends ends) {
    TestParameters test;
    test.Vmax = 1000;
    test.UpperLimitPct = 110;
    test.LowerLimitPct = 90;
    test.MinShiftMm = 100;
    test.LoadKg = static_cast<float>(set.loadKg);
    test.VelocityLossCutoffPct = cutoff;
    LinkState link;
    UseBoardScales(link, ScalesForBoardType(1));
    link.Kind = LinkKind::Hid;
    const auto bytes = CaptureOf(set, ends);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    struct Nothing : AnalysisDisplay {
        void RepetitionFinished(const FinishedRepetition&) override {}
        void TimeGraphCleared() override {}
        void CursorsMoved(float, float) override {}
    } nothing;
    InsightDisplay insight(nothing, test);
    TextLocale locale;
    AcquisitionSession session(link, test, locale, insight);
    session.ReplayCapture(in, LinkKind::Hid);
    return insight.Set().Rows();
}

// Velocity loss by the device's own mean velocities.
std::vector<double> DeviceLosses(const RecordedSet& set) {
    std::vector<double> losses;
    double best = 0;
    for (const Lift& l : set.lifts) {
        best = std::max(best, l.meanVelocity);
        losses.push_back(100 * (best - l.meanVelocity) / best);
    }
    return losses;
}

class RealLifts : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString path = QStringLiteral(TAVRIX_SHARED_DATA "/openbarbell-v3-sets.json");
        if (!QFile::exists(path))
            GTEST_SKIP() << "no recorded lifts at " << path.toStdString();
        sets = RecordedSets(path);
        ASSERT_GT(sets.size(), 100u);
    }
    std::vector<RecordedSet> sets;
};

TEST_F(RealLifts, VelocityLossAndCutOffAgreeWithTheDevice) {
    constexpr float kCutoff = 20;
    double worst = 0;
    int cutSets = 0;
    int slowStarts = 0;
    int partials = 0;
    for (const RecordedSet& set : sets) {
        SCOPED_TRACE(set.name);
        // Where the device saw the bar start slower than 0.1 m/s its profile says little of
        // how the lift left rest, and the rebuilt lift's timing from rest is a guess.
        if (std::any_of(set.lifts.begin(), set.lifts.end(), [](const Lift& l) {
                return kTickMm / 1000 / l.tickPeriods.front() < 0.1;
            })) {
            ++slowStarts;
            continue;
        }
        // A set holding a lift of less than 70 % of its largest range has partial lifts,
        // which do not count here and did for the device.
        double largest = 0;
        for (const Lift& l : set.lifts)
            largest = std::max(largest, l.rangeMm);
        if (std::any_of(set.lifts.begin(), set.lifts.end(),
                        [&](const Lift& l) { return l.rangeMm < 0.7 * largest + kTickMm; })) {
            ++partials;
            continue;
        }
        // Both time each lift from rest to rest: the lift rebuilt from the device's profile
        // starts and ends at rest and lasts what the device measured.
        const std::vector<SetRow> rows = Analysed(set, kCutoff, Ends::FromRest);
        ASSERT_EQ(rows.size(), set.lifts.size());
        const std::vector<double> device = DeviceLosses(set);
        // Where the device's loss lies within the tolerance of the cut-off, either side of
        // it is a fair answer: the comparison of cut-offs leaves such sets out.
        bool borderline = false;
        int deviceCut = -1, ourCut = -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i].velocityLoss, device[i], 2.0) << "repetition " << i + 1;
            worst = std::max(worst, std::fabs(rows[i].velocityLoss - device[i]));
            borderline = borderline || std::fabs(device[i] - kCutoff) < 2.0;
            if (deviceCut < 0 && device[i] >= kCutoff)
                deviceCut = static_cast<int>(i);
            if (ourCut < 0 && rows[i].firstCutOff)
                ourCut = static_cast<int>(i);
        }
        if (!borderline) {
            EXPECT_EQ(ourCut, deviceCut);
            cutSets += deviceCut >= 0;
        }
    }
    EXPECT_GT(cutSets, 5);  // the cut-off was exercised, not only its absence
    EXPECT_LT(slowStarts, 5);
    EXPECT_LT(partials, 20);
    std::printf(
        "%zu sets, %d with a slow start and %d with partial lifts left out: worst velocity "
        "loss difference %.2f points; %d sets reached the cut-off\n",
        sets.size(), slowStarts, partials, worst, cutSets);
}

// With the bar at rest at both ends of the phase, the time mean of m (g + a) v is m g v.
TEST_F(RealLifts, MeanPowerIsTheLoadLiftedAtTheMeanVelocity) {
    double worst = 0;
    for (const RecordedSet& set : sets) {
        SCOPED_TRACE(set.name);
        const std::vector<SetRow> rows = Analysed(set, 20, Ends::FromRest);
        ASSERT_EQ(rows.size(), set.lifts.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const double mgv = set.loadKg * kGravity * rows[i].figures.meanVelocity;
            EXPECT_NEAR(rows[i].figures.meanPower, mgv, 0.01 * mgv) << "repetition " << i + 1;
            worst = std::max(worst, std::fabs(rows[i].figures.meanPower / mgv - 1));
        }
    }
    std::printf("worst mean power %.2f %% from m g v\n", 100 * worst);
}

TEST_F(RealLifts, AnalyzeWritesTheFiguresOfARecordedSet) {
    const auto withCut = std::find_if(sets.begin(), sets.end(), [](const RecordedSet& s) {
        const auto l = DeviceLosses(s);
        return std::any_of(l.begin(), l.end(), [](double x) { return x > 25; });
    });
    ASSERT_NE(withCut, sets.end());
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("set.hid"));
    const auto bytes = CaptureOf(*withCut, Ends::AsRecorded);
    std::ofstream(capture.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    QProcess p;
    p.start(QStringLiteral(TAVRIX_ANALYZE),
            {"--insight", "--link", "hid", "--locale", "it_IT", "--load",
             QString::number(withCut->loadKg), "--cutoff", "25", capture});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string out = p.readAllStandardOutput().toStdString();

    std::ostringstream expected;
    TextLocale comma;
    comma.decimalPoint = ',';
    WriteInsightTable(expected, Analysed(*withCut, 25, Ends::AsRecorded), comma, "\r\n");
    EXPECT_EQ(out, expected.str());
    // The cut-off column is set somewhere.
    EXPECT_NE(out.find(";1;"), std::string::npos);
}

}  // namespace
}  // namespace tavrix
