#include "engine/insight.h"

#include <algorithm>
#include <cmath>

namespace tavrix {

namespace {

// Running sums of a window of samples for a least-squares parabola y = c0 + c1 x + c2 x²,
// with x = time - origin.time and y = position - origin.position. Samples enter at the front
// and leave at the back as the window slides, so a sample's fit costs a few additions however
// many samples its window holds (some 320 at the USB board's rate). The origin is kept near
// the window, so the sums stay small and lose no precision as samples leave them.
class WindowSums {
  public:
    // Sums of [lo, hi] about `origin`.
    void Reset(const std::vector<TracePoint>& trace, std::size_t origin, std::size_t lo,
               std::size_t hi) {
        t0_ = trace[origin].time;
        p0_ = trace[origin].position;
        s0_ = s1_ = s2_ = s3_ = s4_ = q0_ = q1_ = q2_ = 0;
        for (std::size_t j = lo; j <= hi; ++j)
            Add(trace[j], +1);
    }
    void Enter(const TracePoint& point) { Add(point, +1); }
    void Leave(const TracePoint& point) { Add(point, -1); }
    double Origin() const { return t0_; }

    // Slope and curvature of the window's parabola at time t. False when the window's times
    // are too few or too close for a parabola.
    bool FitAt(double t, double* slope, double* curvature) const {
        // Normal equations of the parabola, solved by Cramer's rule.
        const double det = s0_ * (s2_ * s4_ - s3_ * s3_) - s1_ * (s1_ * s4_ - s3_ * s2_) +
                           s2_ * (s1_ * s3_ - s2_ * s2_);
        if (std::fabs(det) < 1e-300)
            return false;
        const double c1 = (s0_ * (q1_ * s4_ - s3_ * q2_) - q0_ * (s1_ * s4_ - s3_ * s2_) +
                           s2_ * (s1_ * q2_ - q1_ * s2_)) /
                          det;
        const double c2 = (s0_ * (s2_ * q2_ - q1_ * s3_) - s1_ * (s1_ * q2_ - q1_ * s2_) +
                           q0_ * (s1_ * s3_ - s2_ * s2_)) /
                          det;
        *slope = c1 + 2 * c2 * (t - t0_);
        *curvature = 2 * c2;
        return true;
    }

  private:
    void Add(const TracePoint& point, double sign) {
        const double x = point.time - t0_;
        const double y = point.position - p0_;
        const double x2 = x * x;
        s0_ += sign;
        s1_ += sign * x;
        s2_ += sign * x2;
        s3_ += sign * x2 * x;
        s4_ += sign * x2 * x2;
        q0_ += sign * y;
        q1_ += sign * x * y;
        q2_ += sign * x2 * y;
    }

    double t0_ = 0, p0_ = 0;
    double s0_ = 0, s1_ = 0, s2_ = 0, s3_ = 0, s4_ = 0, q0_ = 0, q1_ = 0, q2_ = 0;
};

// The sums are taken afresh about the current sample once it is this far from their origin:
// about once a window's worth of samples, which keeps the cost per sample constant.
constexpr double kReanchorDistance = 2 * kSmoothingHalfWindow;

}  // namespace

Kinematics KinematicsOf(const std::vector<TracePoint>& trace) {
    const std::size_t n = trace.size();
    Kinematics k;
    k.velocity.resize(n);
    k.acceleration.resize(n);
    if (n < 2)
        return k;
    if (n == 2) {  // too few for a parabola: the straight line through both
        const double dt = trace[1].time - trace[0].time;
        const double slope = dt > 0 ? (trace[1].position - trace[0].position) / dt : 0;
        k.velocity[0] = k.velocity[1] = slope / 1000;
        return k;
    }
    // The window [lo, hi] slides with i: both ends only ever move forwards. With three samples
    // or more it always holds at least three: two neighbours either side where the trace has
    // them, so two on the one side at either end.
    static_assert(kMinNeighbours >= 2);
    WindowSums sums;
    std::size_t lo = 0, hi = 0;
    sums.Reset(trace, 0, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = trace[i].time;
        while (lo < i && t - trace[lo].time > kSmoothingHalfWindow &&
               i - lo > static_cast<std::size_t>(kMinNeighbours))
            sums.Leave(trace[lo++]);
        while (hi + 1 < n && (trace[hi + 1].time - t <= kSmoothingHalfWindow ||
                              hi - i < static_cast<std::size_t>(kMinNeighbours)))
            sums.Enter(trace[++hi]);
        if (t - sums.Origin() > kReanchorDistance)
            sums.Reset(trace, i, lo, hi);
        double slope = 0, curvature = 0;
        if (!sums.FitAt(t, &slope, &curvature)) {
            // Too few distinct times for a parabola: the straight line through the ends.
            const double dt = trace[hi].time - trace[lo].time;
            slope = dt > 0 ? (trace[hi].position - trace[lo].position) / dt : 0;
            curvature = 0;
        }
        k.velocity[i] = slope / 1000;
        k.acceleration[i] = curvature / 1000;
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

void InsightDisplay::ShowSet(const std::vector<SetRow>& rows) {
    StartSet();
    for (const SetRow& row : rows) {
        set_.Append(row);
        if (listener_)
            listener_->RepetitionAdded(set_.Rows().back(), set_);
    }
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
