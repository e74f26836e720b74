#include "engine/insight.h"

#include <algorithm>
#include <cmath>

namespace tavrix {

namespace {

// Slope and curvature at t = 0 of the least-squares parabola through (dt, dp).
struct Parabola {
    double slope = 0;      // dp/dt
    double curvature = 0;  // d²p/dt²
};

Parabola FitAt(const std::vector<TracePoint>& trace, std::size_t centre, std::size_t lo,
               std::size_t hi) {
    const double t0 = trace[centre].time;
    const double p0 = trace[centre].position;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, q0 = 0, q1 = 0, q2 = 0;
    for (std::size_t j = lo; j <= hi; ++j) {
        const double x = trace[j].time - t0;
        const double y = trace[j].position - p0;
        const double x2 = x * x;
        s0 += 1;
        s1 += x;
        s2 += x2;
        s3 += x2 * x;
        s4 += x2 * x2;
        q0 += y;
        q1 += x * y;
        q2 += x2 * y;
    }
    // Normal equations of y = c0 + c1 x + c2 x², solved by Cramer's rule.
    const double det =
        s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    if (std::fabs(det) < 1e-300) {
        // Too few distinct times for a parabola: the straight line through the ends.
        const double dt = trace[hi].time - trace[lo].time;
        return {dt > 0 ? (trace[hi].position - trace[lo].position) / dt : 0, 0};
    }
    const double c1 =
        (s0 * (q1 * s4 - s3 * q2) - q0 * (s1 * s4 - s3 * s2) + s2 * (s1 * q2 - q1 * s2)) / det;
    const double c2 =
        (s0 * (s2 * q2 - q1 * s3) - s1 * (s1 * q2 - q1 * s2) + q0 * (s1 * s3 - s2 * s2)) / det;
    return {c1, 2 * c2};
}

}  // namespace

Kinematics KinematicsOf(const std::vector<TracePoint>& trace) {
    const std::size_t n = trace.size();
    Kinematics k;
    k.velocity.resize(n);
    k.acceleration.resize(n);
    if (n < 2)
        return k;
    std::size_t lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = trace[i].time;
        // The window slides with i: both ends only ever move forwards.
        while (lo < i && t - trace[lo].time > kSmoothingHalfWindow &&
               i - lo > static_cast<std::size_t>(kMinNeighbours))
            ++lo;
        if (hi < i)
            hi = i;
        while (hi + 1 < n && (trace[hi + 1].time - t <= kSmoothingHalfWindow ||
                              hi - i < static_cast<std::size_t>(kMinNeighbours)))
            ++hi;
        std::size_t from = lo, to = hi;
        if (to - from < 2) {  // a parabola needs three samples
            from = i >= 1 ? std::min(from, i - 1) : from;
            to = std::min(n - 1, std::max(to, from + 2));
            from = to >= 2 ? std::min(from, to - 2) : 0;
        }
        const Parabola fit = FitAt(trace, i, from, to);
        k.velocity[i] = fit.slope / 1000;
        k.acceleration[i] = fit.curvature / 1000;
    }
    return k;
}

RepetitionFigures FiguresOf(const std::vector<TracePoint>& trace, double meanVelocity,
                            double loadKg) {
    RepetitionFigures f;
    f.meanVelocity = meanVelocity;
    f.meanPropulsiveVelocity = meanVelocity;
    f.peakVelocity = meanVelocity;
    f.meanPower = loadKg * kGravity * meanVelocity;
    f.peakPower = f.meanPower;
    const std::size_t n = trace.size();
    if (n < 3)
        return f;
    const Kinematics k = KinematicsOf(trace);

    std::size_t peak = 0;
    f.peakPower = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (k.velocity[i] > k.velocity[peak])
            peak = i;
        f.peakPower =
            std::max(f.peakPower, loadKg * (kGravity + k.acceleration[i]) * k.velocity[i]);
    }
    f.peakVelocity = k.velocity[peak];

    // The propulsive part ends where the bar first decelerates faster than gravity would
    // alone, looked for after the peak of speed: before it the bar is speeding up.
    for (std::size_t i = std::max<std::size_t>(peak, 1); i < n; ++i) {
        if (k.acceleration[i] >= -kGravity)
            continue;
        const double a0 = k.acceleration[i - 1], a1 = k.acceleration[i];
        const double w = a0 > a1 ? std::clamp((a0 + kGravity) / (a0 - a1), 0.0, 1.0) : 1.0;
        const double t = trace[i - 1].time + w * (trace[i].time - trace[i - 1].time);
        const double p = trace[i - 1].position + w * (trace[i].position - trace[i - 1].position);
        const double span = t - trace[0].time;
        if (span > 0)
            f.meanPropulsiveVelocity = (p - trace[0].position) / span / 1000;
        break;
    }

    // The time mean of m (g + a) v is m g (mean velocity) plus the change of m v² / 2 over
    // the duration, since a v is the rate of change of v² / 2. Worked out so, it carries
    // none of the error a numerical integration of the smoothed curves would.
    const double duration = trace[n - 1].time - trace[0].time;
    if (duration > 0) {
        const double v0 = k.velocity[0], v1 = k.velocity[n - 1];
        f.meanPower = loadKg * (kGravity * meanVelocity + (v1 * v1 - v0 * v0) / (2 * duration));
    }
    return f;
}

const SetRow& SetTracker::Add(std::int32_t number, const RepetitionFigures& figures,
                              BandColour colour, float cutoffPct) {
    SetRow row;
    row.number = number;
    row.figures = figures;
    row.colour = colour;
    row.bestSoFar = std::max(Best(), figures.meanVelocity);
    if (row.bestSoFar > 0)
        row.velocityLoss = 100 * (row.bestSoFar - figures.meanVelocity) / row.bestSoFar;
    const bool before = !rows_.empty() && rows_.back().cutOff;
    // A loss that equals the cut-off on paper may come out a hair under it in binary.
    constexpr double kSlack = 1e-9;
    row.cutOff = before || (cutoffPct > 0 && row.velocityLoss >= cutoffPct - kSlack);
    row.firstCutOff = row.cutOff && !before;
    rows_.push_back(row);
    return rows_.back();
}

double SetTracker::MeanOfMeans() const {
    if (rows_.empty())
        return 0;
    double sum = 0;
    for (const SetRow& r : rows_)
        sum += r.figures.meanVelocity;
    return sum / static_cast<double>(rows_.size());
}

void InsightDisplay::RepetitionFinished(const FinishedRepetition& repetition) {
    inner_.RepetitionFinished(repetition);
    const double mean = repetition.concAvgSpeed / 1000.0;
    const RepetitionFigures figures = FiguresOf(trace_.Points(), mean, test_.LoadKg);
    const SetRow& row =
        set_.Add(repetition.number, figures, repetition.colour, test_.VelocityLossCutoffPct);
    if (listener_)
        listener_->RepetitionAdded(row, set_);
}

void InsightDisplay::StartSet() {
    set_.Clear();
    if (listener_)
        listener_->SetStarted();
}

void InsightDisplay::TimeGraphCleared() {
    StartSet();
    inner_.TimeGraphCleared();
}

void InsightDisplay::CursorsMoved(float cursor1X, float cursor2X) {
    inner_.CursorsMoved(cursor1X, cursor2X);
}

void WriteInsightTable(std::ostream& out, const std::vector<SetRow>& rows, const TextLocale& locale,
                       const char* eol) {
    out << "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;"
           "VelocityLoss;CutOff"
        << eol;
    for (const SetRow& r : rows) {
        const RepetitionFigures& f = r.figures;
        out << r.number << ';' << FormatFixed(f.meanVelocity, 3, locale) << ';'
            << FormatFixed(f.meanPropulsiveVelocity, 3, locale) << ';'
            << FormatFixed(f.peakVelocity, 3, locale) << ';' << FormatFixed(f.meanPower, 1, locale)
            << ';' << FormatFixed(f.peakPower, 1, locale) << ';'
            << FormatFixed(r.velocityLoss, 1, locale) << ';' << (r.cutOff ? 1 : 0) << eol;
    }
}

}  // namespace tavrix
