#pragma once

// Where a plot's points live: a growing sequence of (x, y) with x never decreasing, kept by
// whoever produces them (a plot's own store, a series shared by plots, a recording's samples).
// A plot adds only the min/max summary of the y values (EnvelopeLevels) and asks the source
// for the few points a frame needs.
//
// The searches and scans run on the source's own memory: a source derives from
// PointSourceOf<Itself> and declares its x, y and size `final`, and each bulk operation below
// is one virtual call whose loop reads the points directly, not a call per point.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphs/kit/envelope_levels.h"

namespace tavrix::kit {

class PointSource {
  public:
    virtual ~PointSource() = default;

    virtual std::size_t size() const = 0;
    virtual double x(std::size_t i) const = 0;
    virtual double y(std::size_t i) const = 0;
    // Changes whenever points already handed out may have changed (a clear), so a summary of
    // them knows to start over. Sources that only grow may keep it at 0.
    virtual std::uint64_t generation() const { return 0; }

    // The operations below see the first n points only, n <= size().

    // Adds the y of the points [levels.count(), n) to the summary.
    virtual void summarize(EnvelopeLevels& levels, std::size_t n) const = 0;
    // The lowest and highest y of the points [first, last), first < last <= levels.count().
    virtual Extremes extremes(const EnvelopeLevels& levels, std::size_t first,
                              std::size_t last) const = 0;
    // First index in [from, n) whose x is >= value (n if none); the answer must not lie
    // before `from`.
    virtual std::size_t lowerIndex(double value, std::size_t from, std::size_t n) const = 0;
    // First index in [from, n) whose x is > value (n if none).
    virtual std::size_t upperIndex(double value, std::size_t from, std::size_t n) const = 0;
    // The columns m in [from, to] of the grid of width `width` that hold points, left to
    // right, appended to out.
    virtual void columns(const EnvelopeLevels& levels, std::size_t n, double width,
                         std::int64_t from, std::int64_t to,
                         std::vector<EnvelopeColumn>& out) const = 0;

    // The grid column holding x.
    static std::int64_t columnOf(double x, double width) {
        // The quotient can be off by one in the last bit; settle it with the same products the
        // column edges are made of.
        auto n = static_cast<std::int64_t>(std::floor(x / width));
        while (static_cast<double>(n + 1) * width <= x) {
            ++n;
        }
        while (static_cast<double>(n) * width > x) {
            --n;
        }
        return n;
    }
};

template <typename Points>
class PointSourceOf : public PointSource {
  public:
    void summarize(EnvelopeLevels& levels, std::size_t n) const final {
        for (std::size_t i = levels.count(); i < n; ++i) {
            levels.add(static_cast<float>(self().y(i)));
        }
    }

    Extremes extremes(const EnvelopeLevels& levels, std::size_t first,
                      std::size_t last) const final {
        using L = EnvelopeLevels;
        Extremes e{self().y(first), self().y(first)};
        // Single points up to the first bucket boundary; then climb while the position is
        // aligned to the next level and a whole bucket of it still fits; then climb down for
        // the tail.
        std::size_t i = std::min(last, roundUp(first, L::bucketSize(0)));
        scanPoints(first + 1, i, e);
        int level = 0;
        while (i + L::bucketSize(level) <= last) {
            const std::size_t size = L::bucketSize(level);
            const std::size_t whole = i + (last - i) / size * size;
            const bool top = level + 1 == L::kLevels;
            const std::size_t stop =
                top ? whole : std::min(whole, roundUp(i, L::bucketSize(level + 1)));
            levels.scanBuckets(level, i / size, stop / size, e);
            i = stop;
            if (top || i % L::bucketSize(level + 1) != 0 || i + L::bucketSize(level + 1) > last) {
                break;
            }
            ++level;
        }
        for (; level >= 0; --level) {
            const std::size_t size = L::bucketSize(level);
            const std::size_t stop = i + (last - i) / size * size;
            levels.scanBuckets(level, i / size, stop / size, e);
            i = stop;
        }
        scanPoints(i, last, e);
        return e;
    }

    std::size_t lowerIndex(double value, std::size_t from, std::size_t n) const final {
        return search(from, n, [value](double x) { return x < value; });
    }

    std::size_t upperIndex(double value, std::size_t from, std::size_t n) const final {
        return search(from, n, [value](double x) { return x <= value; });
    }

    void columns(const EnvelopeLevels& levels, std::size_t n, double width, std::int64_t from,
                 std::int64_t to, std::vector<EnvelopeColumn>& out) const final {
        if (n == 0 || !(width > 0) || to < from) {
            return;
        }
        auto edge = [width](std::int64_t m) { return static_cast<double>(m) * width; };
        const std::size_t begin = lowerIndex(edge(from), 0, n);
        const std::size_t end = lowerIndex(edge(to + 1), begin, n);
        if (begin == end) {
            return;
        }
        // Every edge is looked for near where it would be if the points were evenly spaced in
        // x, as they nearly are: a search from there touches a cache line or two, where a
        // search over the whole range would wait for memory at every step.
        const double xa = self().x(begin);
        const double span = self().x(end - 1) - xa;
        const double perX = span > 0 ? double(end - 1 - begin) / span : 0.0;
        std::size_t first = begin;
        for (std::int64_t m = from; m <= to && first < end; ++m) {
            std::size_t last = end;
            if (m < to) {
                const double x = edge(m + 1);
                const double guess = std::clamp((x - xa) * perX, 0.0, double(end - 1 - begin));
                last = lowerIndexNear(x, begin + static_cast<std::size_t>(guess), first, end);
            }
            if (last > first) {
                out.push_back({m, first, last, extremes(levels, first, last)});
            }
            first = last;
        }
    }

  private:
    const Points& self() const { return static_cast<const Points&>(*this); }

    static constexpr std::size_t roundUp(std::size_t i, std::size_t step) {
        return (i + step - 1) / step * step;
    }

    void scanPoints(std::size_t from, std::size_t to, Extremes& e) const {
        for (std::size_t i = from; i < to; ++i) {
            const double y = self().y(i);
            e.min = std::min(e.min, y);
            e.max = std::max(e.max, y);
        }
    }

    // First index in [from, to) whose x is not `before`, x being sorted.
    template <typename Before>
    std::size_t partitionPoint(std::size_t from, std::size_t to, Before before) const {
        while (from < to) {
            const std::size_t middle = from + (to - from) / 2;
            if (before(self().x(middle))) {
                from = middle + 1;
            } else {
                to = middle;
            }
        }
        return from;
    }

    // Gallops forward from `from` past the answer, then halves the last step: a search that
    // starts near its answer, as the searches of consecutive edges do, stays in a few cache
    // lines.
    template <typename Before>
    std::size_t search(std::size_t from, std::size_t n, Before before) const {
        std::size_t lo = from;
        std::size_t hi = from;
        for (std::size_t step = 1; hi < n && before(self().x(hi)); step *= 2) {
            lo = hi + 1;
            hi += step;
        }
        return partitionPoint(lo, std::min(hi, n), before);
    }

    // lowerIndex(value) knowing the answer lies in [lo, hi] and is likely near `guess`.
    std::size_t lowerIndexNear(double value, std::size_t guess, std::size_t lo,
                               std::size_t hi) const {
        auto below = [value](double x) { return x < value; };
        guess = std::clamp(guess, lo, hi);
        std::size_t from = lo;
        std::size_t to = hi;
        std::size_t step = 1;
        if (guess < hi && below(self().x(guess))) {
            from = guess + 1;
            while (from + step <= hi && below(self().x(from + step - 1))) {
                from += step;
                step *= 2;
            }
            to = std::min(hi, from + step);
        } else {
            to = guess;
            while (to >= lo + step && !below(self().x(to - step))) {
                to -= step;
                step *= 2;
            }
            from = to >= lo + step ? to - step : lo;
        }
        return partitionPoint(from, to, below);
    }
};

}  // namespace tavrix::kit
