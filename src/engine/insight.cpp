#include "engine/insight.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tavrix {

namespace {

struct Turn {
    double time;      // s
    double position;  // mm
};

// The vertex of the least-squares parabola through points [first, last], if it has the
// curvature of a bottom (`bottom`) or of a top.
std::optional<Turn> VertexOf(const std::vector<TracePoint>& points, std::size_t first,
                             std::size_t last, bool bottom) {
    if (last < first + 2)
        return std::nullopt;
    // About the first point, so the sums stay small.
    const double t0 = points[first].time, p0 = points[first].position;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, q0 = 0, q1 = 0, q2 = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const double x = points[i].time - t0, y = points[i].position - p0, x2 = x * x;
        s0 += 1;
        s1 += x;
        s2 += x2;
        s3 += x2 * x;
        s4 += x2 * x2;
        q0 += y;
        q1 += x * y;
        q2 += x2 * y;
    }
    const double det =
        s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    if (!(std::fabs(det) > 1e-300))
        return std::nullopt;
    const double c0 =
        (q0 * (s2 * s4 - s3 * s3) - s1 * (q1 * s4 - s3 * q2) + s2 * (q1 * s3 - s2 * q2)) / det;
    const double c1 =
        (s0 * (q1 * s4 - s3 * q2) - q0 * (s1 * s4 - s3 * s2) + s2 * (s1 * q2 - q1 * s2)) / det;
    const double c2 =
        (s0 * (s2 * q2 - q1 * s3) - s1 * (s1 * q2 - q1 * s2) + q0 * (s1 * s3 - s2 * s2)) / det;
    if (bottom ? !(c2 > 0) : !(c2 < 0))
        return std::nullopt;
    const double x = -c1 / (2 * c2);
    return Turn{t0 + x, p0 + c0 + c1 * x + c2 * x * x};
}

// A turn where the bar rests, or nearly, on one side of it and shakes there (a bar's
// vibration): the records on that side chatter up and down by a step or two around where the
// bar rests, and a parabola through the records of one side follows the shake. The turn is
// where the movement's parabola meets the level of the rest: a hinge, y = h + c1 (t - t0)^2 on
// the movement's side of t0 and y = h + c2 (t - t0)^2 (c2 possibly 0, at rest) on the other.
struct HingeFit {
    double t0 = 0;
    double h = 0;  // mirrored, about `reference`
    bool found = false;
};

// The low-passed half parabola: s² for s > 0, nothing before, through the smoothing filter.
// The filter keeps a parabola as it is (its response is flat to the fourth power of the
// frequency), so away from its corner it is s² or 0 again.
constexpr double kHalfParabolaStep = 0.0001;  // s
constexpr double kHalfParabolaSpan = 0.3;     // s either side of the corner
double LowPassedHalfParabola(double s) {
    static const std::vector<double> table = [] {
        const double margin = 0.4;
        const auto count =
            static_cast<std::size_t>(2 * (kHalfParabolaSpan + margin) / kHalfParabolaStep) + 1;
        std::vector<double> x(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double at =
                -kHalfParabolaSpan - margin + kHalfParabolaStep * static_cast<double>(i);
            x[i] = at > 0 ? at * at : 0;
        }
        x = ZeroLagLowPass(ZeroLagLowPass(x, kHalfParabolaStep, kSmoothingCutoffHz),
                           kHalfParabolaStep, kSmoothingCutoffHz);
        const auto skip = static_cast<std::size_t>(margin / kHalfParabolaStep);
        return std::vector<double>(x.begin() + static_cast<std::ptrdiff_t>(skip),
                                   x.end() - static_cast<std::ptrdiff_t>(skip));
    }();
    if (s <= -kHalfParabolaSpan)
        return 0;
    if (s >= kHalfParabolaSpan)
        return s * s;
    const double w = (s + kHalfParabolaSpan) / kHalfParabolaStep;
    const auto i = std::min(static_cast<std::size_t>(w), table.size() - 2);
    const double f = w - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

// The hinge that fits the records from `first` to `last` best, by least squares over t0 within
// them. Both are low-passed as the speeds are, which takes the shake out: the records joined
// by straight lines, every millisecond, and the hinge, each through the smoothing filter. Each
// record counts at the edge it crossed, `halfStep` back the way it came, so that records going
// up and down at the same count agree. `movementAfter`: the movement is after the turn.
// Positions are mirrored (`sign` -1) at a top, so the fit always looks for a minimum.
HingeFit FitHinge(const std::vector<TracePoint>& points, std::size_t first, std::size_t last,
                  double sign, double reference, double halfStep, bool movementAfter) {
    const double step = 0.001, margin = 0.25;
    const double fitFrom = points[first].time, fitTo = points[last].time;
    const double from = fitFrom - margin, to = fitTo + margin;
    // The records around the window, at their edges.
    std::size_t i0 = first, i1 = last;
    while (i0 > 0 && points[i0].time > from)
        --i0;
    while (i1 + 1 < points.size() && points[i1].time < to)
        ++i1;
    std::vector<Turn> knots;
    knots.reserve(i1 - i0 + 1);
    double direction = 0;
    for (std::size_t i = i0; i <= i1; ++i) {
        if (i > 0 && points[i].position != points[i - 1].position)
            direction = points[i].position > points[i - 1].position ? 1 : -1;
        knots.push_back({points[i].time, points[i].position - direction * halfStep});
    }
    const auto count = static_cast<std::size_t>((to - from) / step) + 1;
    std::vector<double> y(count);
    for (std::size_t k = 0, j = 0; k < count; ++k) {
        const double t = from + step * static_cast<double>(k);
        while (j + 1 < knots.size() && knots[j + 1].time <= t)
            ++j;
        if (t <= knots.front().time)
            y[k] = knots.front().position;
        else if (j + 1 >= knots.size())
            y[k] = knots.back().position;
        else {
            const Turn& a = knots[j];
            const Turn& b = knots[j + 1];
            y[k] = a.position + (b.position - a.position) * (t - a.time) / (b.time - a.time);
        }
    }
    y = ZeroLagLowPass(ZeroLagLowPass(y, step, kSmoothingCutoffHz), step, kSmoothingCutoffHz);
    struct Sample {
        double t, z;
    };
    std::vector<Sample> window;
    for (std::size_t k = 0; k < count; ++k) {
        const double t = from + step * static_cast<double>(k);
        if (t >= fitFrom && t <= fitTo)
            window.push_back({t, sign * (y[k] - reference)});
    }
    auto residual = [&](double t0, double& hOut) {
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        double n = 0, sm = 0, so = 0, smm = 0, soo = 0, smo = 0, sz = 0, smz = 0, soz = 0, szz = 0;
        int moving = 0;
        for (const Sample& p : window) {
            const double d = p.t - t0;
            const double m = LowPassedHalfParabola(movementAfter ? d : -d), o = d * d - m;
            moving += (movementAfter ? d > 0 : d < 0) ? 1 : 0;
            n += 1;
            sm += m;
            so += o;
            smm += m * m;
            soo += o * o;
            smo += m * o;
            sz += p.z;
            smz += m * p.z;
            soz += o * p.z;
            szz += p.z * p.z;
        }
        if (moving < 3)
            return kInfinity;
        // The normal equations, with the rest's curvature or without it.
        auto solve3 = [&](double& h, double& c1, double& c2) {
            double e[3][4] = {{n, sm, so, sz}, {sm, smm, smo, smz}, {so, smo, soo, soz}};
            for (int c = 0; c < 3; ++c) {
                int pivot = c;
                for (int r = c + 1; r < 3; ++r)
                    if (std::fabs(e[r][c]) > std::fabs(e[pivot][c]))
                        pivot = r;
                if (!(std::fabs(e[pivot][c]) > 1e-300))
                    return false;
                std::swap(e[c], e[pivot]);
                for (int r = 0; r < 3; ++r) {
                    if (r == c)
                        continue;
                    const double f = e[r][c] / e[c][c];
                    for (int k = c; k < 4; ++k)
                        e[r][k] -= f * e[c][k];
                }
            }
            h = e[0][3] / e[0][0];
            c1 = e[1][3] / e[1][1];
            c2 = e[2][3] / e[2][2];
            return true;
        };
        double h = 0, c1 = 0, c2 = 0;
        if (!solve3(h, c1, c2) || c2 < 0) {
            const double det = n * smm - sm * sm;
            if (!(std::fabs(det) > 1e-300))
                return kInfinity;
            h = (sz * smm - sm * smz) / det;
            c1 = (n * smz - sm * sz) / det;
            c2 = 0;
        }
        if (!(c1 > 0))
            return kInfinity;
        hOut = h;
        return std::max(0.0, szz - h * sz - c1 * smz - c2 * soz);
    };
    HingeFit best;
    double bestResidual = std::numeric_limits<double>::infinity();
    auto tryAt = [&](double t0) {
        double h = 0;
        const double r = residual(t0, h);
        if (r < bestResidual) {
            bestResidual = r;
            best = {t0, h, true};
        }
    };
    // The residual is smooth in t0 (the hinge is low-passed): a grid of 4 ms (coarser over a
    // long span), then golden sections about the best of it.
    const double span = fitTo - fitFrom;
    if (!(span >= 0))
        return best;
    const int steps = std::clamp(static_cast<int>(span / 0.004), 1, 150);
    const double grid = span / steps;
    for (int k = 0; k <= steps; ++k)
        tryAt(fitFrom + grid * k);
    if (!best.found)
        return best;
    double a = std::max(fitFrom, best.t0 - grid), b = std::min(fitTo, best.t0 + grid);
    constexpr double kGolden = 0.6180339887498949;
    for (int k = 0; k < 40 && b - a > 1e-6; ++k) {
        const double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
        double h1 = 0, h2 = 0;
        if (residual(x1, h1) < residual(x2, h2))
            b = x2;
        else
            a = x1;
    }
    tryAt((a + b) / 2);
    return best;
}

// The turn at the extreme record `at` (a bottom or a top), from the records on one side of
// it: those after it (`after`, up to `limit`), or those before it down to `limit` and `at`
// itself, within kTurnFitBandMm of its position (three at least). The turn lies between `at`
// and the record after it or, with none, within `reach` seconds after it. Where the records
// within kTurnJitterMm of it go up and down more than once (the bar shakes as it rests), or
// once when the bar was seen to shake (`shakes`, set here), the turn is where the movement
// meets the level of the rest or the other movement's parabola (FitHinge).
Turn TurnAt(const std::vector<TracePoint>& points, std::size_t at, bool bottom, bool after,
            std::size_t limit, double reach, bool& shakes) {
    const double extreme = points[at].position;
    auto within = [&](std::size_t i) {
        return std::fabs(points[i].position - extreme) <= kTurnFitBandMm;
    };
    constexpr std::size_t kMinPoints = 3;
    std::size_t first = at, last = at;
    if (after) {
        // The records of the movement leaving the turn; `at` itself is the last record of
        // the way in.
        if (at < limit) {
            first = last = at + 1;
            while (last < limit && (within(last + 1) || last + 1 - first < kMinPoints))
                ++last;
        }
    } else {
        while (first > limit && (within(first - 1) || last + 1 - first < kMinPoints))
            --first;
    }
    // Between `at` and the next record; a vibration of the bar leaves records within a few
    // millimetres of the extreme around the turn, which widen the span to them.
    auto near = [&](std::size_t i) {
        return std::fabs(points[i].position - extreme) <= kTurnJitterMm;
    };
    std::size_t before = at, next = at + 1;
    while (before > 0 && near(before - 1))
        --before;
    while (next + 1 < points.size() && near(next))
        ++next;
    const double lo = points[before].time;
    const double hi =
        std::max(lo, next < points.size() ? points[next].time : points[at].time + reach);

    // The other side's records near the extreme, over as long as the movement's records
    // take (kTurnRestSpanS at least).
    const double movementSpan = std::fabs(points[after ? last : first].time - points[at].time);
    const double restSpan = std::max(kTurnRestSpanS, movementSpan);
    std::size_t restFirst = at, restLast = at;
    if (after) {
        while (restFirst > 0 && near(restFirst - 1) &&
               points[at].time - points[restFirst - 1].time <= restSpan)
            --restFirst;
    } else {
        while (restLast + 1 < points.size() && near(restLast + 1) &&
               points[restLast + 1].time - points[at].time <= restSpan)
            ++restLast;
    }
    // The chatter near the extreme, on either side of `at` within the fit's records: the
    // record found at the extreme may lie anywhere in a rest that shakes.
    std::size_t from = std::min(first, restFirst), to = std::max(last, restLast);
    int reversals = 0, previous = 0;
    std::size_t nearCount = 0;
    double smallestStep = std::numeric_limits<double>::infinity();
    for (std::size_t i = from + 1; i <= to; ++i) {
        const double step = points[i].position - points[i - 1].position;
        if (step == 0 || !near(i) || !near(i - 1))
            continue;
        ++nearCount;
        smallestStep = std::min(smallestStep, std::fabs(step));
        const int direction = step > 0 ? 1 : -1;
        if (previous != 0 && direction != previous)
            ++reversals;
        previous = direction;
    }
    // Two reversals or more: the bar shakes here. Once it was seen to shake, one will do (a
    // touch-and-go turn, with a reversal of its own).
    shakes = shakes || reversals >= 2;
    if (nearCount >= kMinPoints && reversals >= (shakes ? 1 : 2)) {
        // A bar creeping within the band for long: the seconds about the turn are enough.
        constexpr double kLongest = 2;  // s
        while (points[at].time - points[from].time > kLongest)
            ++from;
        while (points[to].time - points[at].time > kLongest)
            --to;
        const double sign = bottom ? 1 : -1;
        const double halfStep = smallestStep / 2;
        const HingeFit fit = FitHinge(points, from, to, sign, extreme, halfStep, after);
        if (fit.found) {
            // The level of the rest in the records' own terms: as the movement's records
            // would have it, half a step on the way they go.
            const double outward = after ? sign : -sign;
            Turn turn{fit.t0, extreme + sign * fit.h + outward * halfStep};
            if (bottom)
                turn.position = std::clamp(turn.position, extreme - kTurnFitBandMm, extreme);
            else
                turn.position = std::clamp(turn.position, extreme, extreme + kTurnFitBandMm);
            return turn;
        }
    }

    Turn turn{points[at].time, extreme};
    const auto vertex = VertexOf(points, first, last, bottom);
    if (vertex && vertex->time >= lo && vertex->time <= hi) {
        turn = *vertex;
    } else if (after && first < last) {
        // No turn of its own among the records: the bar left it already at speed, where the
        // line through its first two records reaches the extreme.
        const TracePoint& p0 = points[first];
        const TracePoint& p1 = points[first + 1];
        const double slope = (p1.position - p0.position) / (p1.time - p0.time);
        if (slope != 0 && std::isfinite(slope))
            turn.time = p0.time - (p0.position - extreme) / slope;
        else if (vertex)
            turn = *vertex;
    } else if (vertex) {
        turn = *vertex;
    }
    turn.time = std::clamp(turn.time, lo, hi);
    // Beyond the extreme record by less than the band: never on the wrong side of it.
    if (bottom)
        turn.position = std::clamp(turn.position, extreme - kTurnFitBandMm, extreme);
    else
        turn.position = std::clamp(turn.position, extreme, extreme + kTurnFitBandMm);
    return turn;
}

// The records joined by straight lines, held at their ends, sampled every `step` seconds
// from `from` on, `count` samples.
std::vector<double> Resampled(const std::vector<Turn>& knots, double from, double step,
                              std::size_t count) {
    std::vector<double> out(count);
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = from + step * static_cast<double>(i);
        while (k + 1 < knots.size() && knots[k + 1].time <= t)
            ++k;
        if (t <= knots.front().time) {
            out[i] = knots.front().position;
        } else if (k + 1 >= knots.size()) {
            out[i] = knots.back().position;
        } else {
            const Turn& a = knots[k];
            const Turn& b = knots[k + 1];
            const double span = b.time - a.time;
            out[i] = span > 0 ? a.position + (b.position - a.position) * (t - a.time) / span
                              : b.position;
        }
    }
    return out;
}

// The smoothed signal's time between two samples, where its series crosses `level`.
double Crossing(double t0, double step, double y0, double y1, double level) {
    const double w = y0 != y1 ? std::clamp((level - y0) / (y1 - y0), 0.0, 1.0) : 0.0;
    return t0 + w * step;
}

}  // namespace

std::vector<double> ZeroLagLowPass(const std::vector<double>& signal, double step,
                                   double cutoffHz) {
    // A second-order Butterworth section by the bilinear transform, pre-warped.
    const double k = std::tan(M_PI * cutoffHz * step);
    const double norm = 1 / (1 + M_SQRT2 * k + k * k);
    const double b0 = k * k * norm, b1 = 2 * b0, b2 = b0;
    const double a1 = 2 * (k * k - 1) * norm, a2 = (1 - M_SQRT2 * k + k * k) * norm;
    // One pass from rest at the first value, so a constant goes through unchanged.
    auto pass = [&](std::vector<double>& y) {
        if (y.empty())
            return;
        double x1 = y[0], x2 = y[0], y1 = y[0], y2 = y[0];
        for (double& value : y) {
            const double x0 = value;
            const double y0 = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x0;
            y2 = y1;
            y1 = y0;
            value = y0;
        }
    };
    std::vector<double> y = signal;
    pass(y);
    std::reverse(y.begin(), y.end());
    pass(y);
    std::reverse(y.begin(), y.end());
    return y;
}

double BodyPartKg(const TestParameters& test) {
    const double share = std::clamp(static_cast<double>(test.BodySharePct), 0.0, 100.0) / 100;
    const double body = std::max(0.0, static_cast<double>(test.BodyMassKg));
    return share * body;
}

double MovingMassKg(const TestParameters& test) {
    return std::max(0.0, static_cast<double>(test.LoadKg)) + BodyPartKg(test);
}

RepetitionFigures FiguresOf(const std::vector<TracePoint>& trace, double massKg) {
    RepetitionFigures f;
    f.massKg = massKg;
    const std::size_t n = trace.size();
    if (n < 2)
        return f;

    // The bottom: the last record at the lowest position; the top: the first at the highest
    // after it; the descent's start: the last at the highest before the bottom.
    std::size_t bottom = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (trace[i].position <= trace[bottom].position)
            bottom = i;
    std::size_t top = bottom;
    for (std::size_t i = bottom + 1; i < n; ++i)
        if (trace[i].position > trace[top].position)
            top = i;
    if (top == bottom)
        return f;
    std::size_t opening = 0;
    for (std::size_t i = 1; i <= bottom; ++i)
        if (trace[i].position >= trace[opening].position)
            opening = i;

    auto lastStep = [&](std::size_t i) {
        return i > 0 ? 3 * (trace[i].time - trace[i - 1].time) : 0.0;
    };
    // The tops first: a bar that shakes shows it at rest there, and a turn without a rest
    // beside it (touch-and-go) may then shake too.
    bool shakes = false;
    const bool descends = opening < bottom && trace[opening].position - trace[bottom].position >
                                                  RepetitionAnalysis::kTurnMarginMm;
    const Turn liftEnd = TurnAt(trace, top, false, false, bottom + 1, lastStep(top), shakes);
    const Turn descentStart =
        descends ? TurnAt(trace, opening, false, true, bottom, 0, shakes) : Turn{};
    const Turn liftStart = TurnAt(trace, bottom, true, true, top, 0, shakes);
    const double duration = liftEnd.time - liftStart.time;
    if (!(duration > 0))
        return f;
    f.concentricDuration = duration;
    f.rangeOfMotion = liftEnd.position - liftStart.position;
    f.meanVelocity = f.rangeOfMotion / duration / 1000;
    // The bar is at rest at both turns: the mean of m (g + a) v is m g times the mean
    // velocity, the change of m v² / 2 between the turns being nothing.
    f.meanPower = massKg * kGravity * f.meanVelocity;
    f.meanPropulsiveVelocity = f.meanVelocity;

    // The descent, when there is one to speak of.
    if (descends) {
        // Each phase from its own side of the turn: in a touch-and-go the two estimates of
        // the same instant differ by a few milliseconds.
        const Turn descentEnd = TurnAt(trace, bottom, true, false, opening + 1, 0, shakes);
        const double lowering = descentEnd.time - descentStart.time;
        if (lowering > 0) {
            f.eccentricDuration = lowering;
            f.eccentricMeanVelocity =
                (descentStart.position - descentEnd.position) / lowering / 1000;
        }
    }

    // The smoothed curves, over the lift and a margin of rest either side for the filter.
    const double margin = 0.3;
    const double step = std::max(kSmoothingStep, duration / 200000);
    const double from = liftStart.time - margin;
    const auto count = static_cast<std::size_t>((duration + 2 * margin) / step) + 1;
    std::vector<Turn> knots;
    knots.push_back(liftStart);
    for (std::size_t i = bottom + 1; i <= top; ++i)
        if (trace[i].time > knots.back().time && trace[i].time < liftEnd.time)
            knots.push_back({trace[i].time, trace[i].position});
    knots.push_back(liftEnd);
    const std::vector<double> x = ZeroLagLowPass(
        ZeroLagLowPass(Resampled(knots, from, step, count), step, kSmoothingCutoffHz), step,
        kSmoothingCutoffHz);

    const auto first = static_cast<std::size_t>(std::ceil((liftStart.time - from) / step));
    const auto last = std::min(count - 2, static_cast<std::size_t>((liftEnd.time - from) / step));
    if (first < 1 || last <= first)
        return f;
    std::vector<double> v(count), a(count);
    for (std::size_t i = first; i <= last; ++i) {
        v[i] = (x[i + 1] - x[i - 1]) / (2 * step) / 1000;
        a[i] = (x[i + 1] - 2 * x[i] + x[i - 1]) / (step * step) / 1000;
    }
    std::size_t peak = first;
    for (std::size_t i = first; i <= last; ++i) {
        if (v[i] > v[peak])
            peak = i;
        f.peakPower = std::max(f.peakPower, massKg * (kGravity + a[i]) * v[i]);
    }
    f.peakVelocity = v[peak];

    // The propulsive part ends where the bar first decelerates faster than gravity would
    // alone, looked for after the peak of speed: before it the bar is speeding up.
    for (std::size_t i = std::max(peak, first + 1); i <= last; ++i) {
        if (a[i] >= -kGravity)
            continue;
        const double t =
            Crossing(from + step * static_cast<double>(i - 1), step, a[i - 1], a[i], -kGravity);
        const double w = (t - from) / step;
        const auto j = static_cast<std::size_t>(w);
        const double p = x[j] + (x[j + 1] - x[j]) * (w - static_cast<double>(j));
        const double span = t - liftStart.time;
        if (span > 0)
            f.meanPropulsiveVelocity = (p - liftStart.position) / span / 1000;
        break;
    }
    return f;
}

const SetRow& SetTracker::Add(std::int32_t number, const RepetitionFigures& figures,
                              BandColour colour, float cutoffPct) {
    auto it = std::find_if(rows_.begin(), rows_.end(),
                           [number](const SetRow& r) { return r.number == number; });
    if (it == rows_.end()) {
        rows_.emplace_back();
        it = rows_.end() - 1;
    }
    it->number = number;
    it->figures = figures;
    it->colour = colour;
    const std::size_t index = static_cast<std::size_t>(it - rows_.begin());
    Recount(cutoffPct);
    return rows_[index];
}

bool SetTracker::DecideByHand(std::int32_t number, std::optional<bool> valid, float cutoffPct) {
    for (SetRow& r : rows_) {
        if (r.number == number) {
            r.validByHand = valid;
            Recount(cutoffPct);
            return true;
        }
    }
    return false;
}

void SetTracker::Recount(float cutoffPct) {
    double largest = 0;
    for (const SetRow& r : rows_)
        largest = std::max(largest, r.figures.rangeOfMotion);
    double best = 0;
    bool reached = false;
    // A loss that equals the cut-off on paper may come out a hair under it in binary.
    constexpr double kSlack = 1e-9;
    for (SetRow& r : rows_) {
        r.autoValid = r.figures.rangeOfMotion >= kValidRangeShare * largest;
        r.valid = r.validByHand.value_or(r.autoValid);
        if (r.valid)
            best = std::max(best, r.figures.meanVelocity);
        r.bestSoFar = best;
        r.velocityLoss = best > 0 ? 100 * (best - r.figures.meanVelocity) / best : 0;
        const bool now = r.valid && cutoffPct > 0 && r.velocityLoss >= cutoffPct - kSlack;
        r.firstCutOff = now && !reached;
        reached = reached || now;
        r.cutOff = reached;
    }
}

const SetRow* SetTracker::Find(std::int32_t number) const {
    for (const SetRow& r : rows_)
        if (r.number == number)
            return &r;
    return nullptr;
}

double SetTracker::Best() const {
    return rows_.empty() ? 0 : rows_.back().bestSoFar;
}

double SetTracker::MeanOfMeans() const {
    double sum = 0;
    std::size_t count = 0;
    for (const SetRow& r : rows_) {
        if (!r.valid)
            continue;
        sum += r.figures.meanVelocity;
        ++count;
    }
    return count == 0 ? 0 : sum / static_cast<double>(count);
}

std::size_t SetTracker::ValidCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const SetRow& r) { return r.valid; }));
}

const SetRow* SetTracker::LastValid() const {
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        if (it->valid)
            return &*it;
    return nullptr;
}

void InsightDisplay::RepetitionFinished(const FinishedRepetition& repetition) {
    inner_.RepetitionFinished(repetition);
    static const std::vector<TracePoint> kNone;
    RepetitionFigures figures =
        FiguresOf(repetition.trace ? *repetition.trace : kNone, MovingMassKg(test_));
    figures.bodyKg = BodyPartKg(test_);
    const SetRow& row =
        set_.Add(repetition.number, figures, repetition.colour, test_.VelocityLossCutoffPct);
    if (listener_)
        listener_->RepetitionAdded(row, set_);
}

void InsightDisplay::DecideByHand(std::int32_t number, std::optional<bool> valid) {
    if (set_.DecideByHand(number, valid, test_.VelocityLossCutoffPct) && listener_)
        listener_->SetRevised(set_);
}

void InsightDisplay::Restore(const std::vector<SetRow>& rows) {
    set_.Clear();
    for (const SetRow& r : rows) {
        set_.Add(r.number, r.figures, r.colour, test_.VelocityLossCutoffPct);
        if (r.validByHand)
            set_.DecideByHand(r.number, r.validByHand, test_.VelocityLossCutoffPct);
    }
    if (listener_)
        listener_->SetRevised(set_);
}

void InsightDisplay::StartSet() {
    set_.Clear();
    if (listener_)
        listener_->SetStarted();
}

void InsightDisplay::ShowSet(const std::vector<SetRow>& rows) {
    StartSet();
    const double load = std::max(0.0, static_cast<double>(test_.LoadKg));
    for (SetRow row : rows) {
        RepetitionFigures& f = row.figures;
        // Both masses are kept to 0.1 kg: a difference under half of that is rounding.
        if (f.bodyKg == 0 && f.massKg - load >= 0.05)
            f.bodyKg = f.massKg - load;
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
    out << kInsightHeader << eol;
    for (const SetRow& r : rows) {
        const RepetitionFigures& f = r.figures;
        out << r.number << ';' << FormatFixed(f.meanVelocity, 3, locale) << ';'
            << FormatFixed(f.meanPropulsiveVelocity, 3, locale) << ';'
            << FormatFixed(f.peakVelocity, 3, locale) << ';' << FormatFixed(f.meanPower, 1, locale)
            << ';' << FormatFixed(f.peakPower, 1, locale) << ';'
            << FormatFixed(r.velocityLoss, 1, locale) << ';' << (r.cutOff ? 1 : 0) << ';'
            << FormatFixed(f.concentricDuration, 3, locale) << ';'
            << FormatFixed(f.rangeOfMotion, 0, locale) << ';'
            << FormatFixed(f.eccentricDuration, 3, locale) << ';'
            << FormatFixed(f.eccentricMeanVelocity, 3, locale) << ';' << (r.valid ? 1 : 0) << eol;
    }
}

}  // namespace tavrix
