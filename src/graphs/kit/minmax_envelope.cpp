#include "graphs/kit/minmax_envelope.h"

#include <algorithm>
#include <cmath>

namespace tavrix::kit {

namespace {

constexpr std::size_t roundUp(std::size_t i, std::size_t step) {
    return (i + step - 1) / step * step;
}

}  // namespace

void MinMaxEnvelope::append(double x, double y) {
    if (!points_.empty() && !(x >= points_.back().x)) {
        x = points_.back().x;
    }
    const std::size_t index = points_.size();
    points_.push_back({x, y});
    if ((index & (bucketSize(0) - 1)) == 0) {
        bucketFirstX_.push_back(x);
    }

    for (int level = 0; level < kLevels; ++level) {
        auto& buckets = levels_[level];
        const std::size_t b = index >> (kShift * (level + 1));
        if (b == buckets.size()) {
            buckets.push_back({y, y});
            continue;
        }
        Bucket& bucket = buckets[b];
        bucket.min = std::min(bucket.min, y);
        bucket.max = std::max(bucket.max, y);
    }

    if (index == 0) {
        overall_ = {y, y};
    } else {
        overall_.min = std::min(overall_.min, y);
        overall_.max = std::max(overall_.max, y);
    }
}

void MinMaxEnvelope::clear() {
    ++generation_;
    points_.clear();
    bucketFirstX_.clear();
    for (auto& level : levels_) {
        level.clear();
    }
    overall_ = {};
}

void MinMaxEnvelope::reserve(std::size_t points) {
    points_.reserve(points);
    bucketFirstX_.reserve(points / bucketSize(0) + 1);
    for (int level = 0; level < kLevels; ++level) {
        levels_[level].reserve(points / bucketSize(level) + 1);
    }
}

void MinMaxEnvelope::scanPoints(std::size_t from, std::size_t to, Extremes& e) const {
    const Point* p = points_.data();
    for (std::size_t i = from; i < to; ++i) {
        e.min = std::min(e.min, p[i].y);
        e.max = std::max(e.max, p[i].y);
    }
}

void MinMaxEnvelope::scanBuckets(int level, std::size_t from, std::size_t to, Extremes& e) const {
    const Bucket* b = levels_[level].data();
    for (std::size_t k = from; k < to; ++k) {
        e.min = std::min(e.min, b[k].min);
        e.max = std::max(e.max, b[k].max);
    }
}

MinMaxEnvelope::Extremes MinMaxEnvelope::extremes(std::size_t first, std::size_t last) const {
    Extremes e{points_[first].y, points_[first].y};
    // Single points up to the first bucket boundary; then climb while the position is aligned
    // to the next level and a whole bucket of it still fits; then climb down for the tail.
    std::size_t i = std::min(last, roundUp(first, bucketSize(0)));
    scanPoints(first + 1, i, e);
    int level = 0;
    while (i + bucketSize(level) <= last) {
        const std::size_t size = bucketSize(level);
        const std::size_t whole = i + (last - i) / size * size;
        const bool top = level + 1 == kLevels;
        const std::size_t stop = top ? whole : std::min(whole, roundUp(i, bucketSize(level + 1)));
        scanBuckets(level, i / size, stop / size, e);
        i = stop;
        if (top || i % bucketSize(level + 1) != 0 || i + bucketSize(level + 1) > last) {
            break;
        }
        ++level;
    }
    for (; level >= 0; --level) {
        const std::size_t size = bucketSize(level);
        const std::size_t stop = i + (last - i) / size * size;
        scanBuckets(level, i / size, stop / size, e);
        i = stop;
    }
    scanPoints(i, last, e);
    return e;
}

// The first index at or after `from` whose x is not `before` the value searched: first among
// the bucket starts (galloping forward from `from`), then inside the one bucket that holds the
// answer.
template <typename Before>
std::size_t MinMaxEnvelope::search(std::size_t from, Before before) const {
    const std::size_t buckets = bucketFirstX_.size();
    std::size_t lo = from >> kShift;
    std::size_t hi = lo;
    for (std::size_t step = 1; hi < buckets && before(bucketFirstX_[hi]); step *= 2) {
        lo = hi;
        hi += step;
    }
    hi = std::min(hi, buckets);
    const auto bx = bucketFirstX_.begin();
    const auto kb = static_cast<std::size_t>(
        std::partition_point(bx + static_cast<std::ptrdiff_t>(lo),
                             bx + static_cast<std::ptrdiff_t>(hi), before) -
        bx);
    // Bucket kb starts at or past the answer, bucket kb - 1 before it.
    const std::size_t begin = std::max(from, kb == 0 ? 0 : (kb - 1) << kShift);
    const std::size_t end = std::max(begin, std::min(kb << kShift, points_.size()));
    const auto p = points_.begin();
    return static_cast<std::size_t>(
        std::partition_point(p + static_cast<std::ptrdiff_t>(begin),
                             p + static_cast<std::ptrdiff_t>(end),
                             [&before](const Point& q) { return before(q.x); }) -
        p);
}

std::size_t MinMaxEnvelope::lowerIndex(double value, std::size_t from) const {
    return search(from, [value](double x) { return x < value; });
}

std::size_t MinMaxEnvelope::upperIndex(double value, std::size_t from) const {
    return search(from, [value](double x) { return x <= value; });
}

std::size_t MinMaxEnvelope::nearestIndex(double value) const {
    const std::size_t after = lowerIndex(value);
    if (after == 0) {
        return 0;
    }
    if (after == points_.size()) {
        return points_.size() - 1;
    }
    // The earliest point of the run sharing the x before `value`.
    const std::size_t before = lowerIndex(x(after - 1));
    return (value - x(before) <= x(after) - value) ? before : after;
}

std::size_t MinMaxEnvelope::lowerIndexNear(double value, std::size_t guess, std::size_t lo,
                                           std::size_t hi) const {
    // Gallop from the guess towards the answer, then halve the last step.
    guess = std::clamp(guess, lo, hi);
    std::size_t from = lo;
    std::size_t to = hi;
    std::size_t step = 1;
    if (guess < hi && points_[guess].x < value) {
        from = guess + 1;
        while (from + step <= hi && points_[from + step - 1].x < value) {
            from += step;
            step *= 2;
        }
        to = std::min(hi, from + step);
    } else {
        to = guess;
        while (to >= lo + step && !(points_[to - step].x < value)) {
            to -= step;
            step *= 2;
        }
        from = to >= lo + step ? to - step : lo;
    }
    const auto p = points_.begin();
    return static_cast<std::size_t>(
        std::partition_point(p + static_cast<std::ptrdiff_t>(from),
                             p + static_cast<std::ptrdiff_t>(to),
                             [value](const Point& q) { return q.x < value; }) -
        p);
}

std::int64_t MinMaxEnvelope::columnOf(double x, double width) {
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

void MinMaxEnvelope::columns(double width, std::int64_t from, std::int64_t to,
                             std::vector<Column>& out) const {
    if (points_.empty() || !(width > 0) || to < from) {
        return;
    }
    auto edge = [width](std::int64_t n) { return static_cast<double>(n) * width; };
    const std::size_t begin = lowerIndex(edge(from));
    const std::size_t end = lowerIndex(edge(to + 1), begin);
    if (begin == end) {
        return;
    }
    // Every edge is looked for near where it would be if the points were evenly spaced in x, as
    // they nearly are: a search from there touches a cache line or two, where a search over the
    // whole range would wait for memory at every step.
    const double xa = points_[begin].x;
    const double span = points_[end - 1].x - xa;
    const double perX = span > 0 ? double(end - 1 - begin) / span : 0.0;
    std::size_t first = begin;
    for (std::int64_t n = from; n <= to && first < end; ++n) {
        std::size_t last = end;
        if (n < to) {
            const double x = edge(n + 1);
            const double guess = std::clamp((x - xa) * perX, 0.0, double(end - 1 - begin));
            last = lowerIndexNear(x, begin + static_cast<std::size_t>(guess), first, end);
        }
        if (last > first) {
            out.push_back({n, first, last, extremes(first, last)});
        }
        first = last;
    }
}

std::vector<MinMaxEnvelope::Column> MinMaxEnvelope::columns(double width, std::int64_t from,
                                                            std::int64_t to) const {
    std::vector<Column> out;
    columns(width, from, to, out);
    return out;
}

}  // namespace tavrix::kit
