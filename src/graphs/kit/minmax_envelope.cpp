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
    const std::size_t index = xs_.size();
    if (index > 0 && !(x >= xs_[index - 1])) {
        x = xs_[index - 1];
    }
    // A chart needs no more than single precision, and an hour of two plots is then a
    // quarter smaller.
    const auto value = static_cast<float>(y);
    xs_.push_back(x);
    ys_.push_back(value);

    // Level 0 takes every point; a bucket reaches the level above only once it is whole, the
    // only way the levels are ever read, so most points cost one bucket and not eight.
    auto& bottom = levels_[0];
    if ((index & (bucketSize(0) - 1)) == 0) {
        bucketFirstX_.push_back(x);
        bottom.push_back({value, value});
    } else {
        Bucket& b = bottom.back();
        b.min = std::min(b.min, value);
        b.max = std::max(b.max, value);
    }
    std::size_t done = index + 1;
    for (int level = 0; level + 1 < kLevels && done % bucketSize(level) == 0; ++level) {
        const Bucket whole = levels_[level].back();
        auto& above = levels_[level + 1];
        if (((done - 1) >> (kShift * (level + 2))) == above.size()) {
            above.push_back(whole);
        } else {
            Bucket& b = above.back();
            b.min = std::min(b.min, whole.min);
            b.max = std::max(b.max, whole.max);
        }
    }

    if (index == 0) {
        overall_ = {value, value};
    } else {
        overall_.min = std::min<double>(overall_.min, value);
        overall_.max = std::max<double>(overall_.max, value);
    }
}

void MinMaxEnvelope::clear() {
    ++generation_;
    xs_.clear();
    ys_.clear();
    bucketFirstX_.clear();
    for (auto& level : levels_) {
        level.clear();
    }
    overall_ = {};
}

void MinMaxEnvelope::scanPoints(std::size_t from, std::size_t to, Extremes& e) const {
    for (std::size_t i = from; i < to; ++i) {
        const double y = ys_[i];
        e.min = std::min(e.min, y);
        e.max = std::max(e.max, y);
    }
}

template <typename Before>
std::size_t MinMaxEnvelope::partitionPoint(std::size_t from, std::size_t to, Before before) const {
    while (from < to) {
        const std::size_t middle = from + (to - from) / 2;
        if (before(xs_[middle])) {
            from = middle + 1;
        } else {
            to = middle;
        }
    }
    return from;
}

void MinMaxEnvelope::scanBuckets(int level, std::size_t from, std::size_t to, Extremes& e) const {
    const Bucket* b = levels_[level].data();
    for (std::size_t k = from; k < to; ++k) {
        e.min = std::min<double>(e.min, b[k].min);
        e.max = std::max<double>(e.max, b[k].max);
    }
}

MinMaxEnvelope::Extremes MinMaxEnvelope::extremes(std::size_t first, std::size_t last) const {
    Extremes e{ys_[first], ys_[first]};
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
    const std::size_t end = std::max(begin, std::min(kb << kShift, xs_.size()));
    return partitionPoint(begin, end, before);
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
    if (after == xs_.size()) {
        return xs_.size() - 1;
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
    if (guess < hi && xs_[guess] < value) {
        from = guess + 1;
        while (from + step <= hi && xs_[from + step - 1] < value) {
            from += step;
            step *= 2;
        }
        to = std::min(hi, from + step);
    } else {
        to = guess;
        while (to >= lo + step && !(xs_[to - step] < value)) {
            to -= step;
            step *= 2;
        }
        from = to >= lo + step ? to - step : lo;
    }
    return partitionPoint(from, to, [value](double x) { return x < value; });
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
    if (xs_.empty() || !(width > 0) || to < from) {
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
    const double xa = xs_[begin];
    const double span = xs_[end - 1] - xa;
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
