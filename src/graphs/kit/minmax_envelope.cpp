#include "graphs/kit/minmax_envelope.h"

#include <algorithm>
#include <cmath>

namespace tavrix::kit {

namespace {

// With no more than this many points per column a view is drawn from the points themselves.
constexpr std::size_t kRawPointsPerColumn = 4;

void merge(MinMaxEnvelope::Extremes& e, bool& any, double min, std::size_t minIndex, double max,
           std::size_t maxIndex) {
    if (!any) {
        e = {min, max, minIndex, maxIndex};
        any = true;
        return;
    }
    // Strict comparisons keep the earliest index of equal values, since ranges are taken in
    // index order.
    if (min < e.min) {
        e.min = min;
        e.minIndex = minIndex;
    }
    if (max > e.max) {
        e.max = max;
        e.maxIndex = maxIndex;
    }
}

}  // namespace

void MinMaxEnvelope::append(double x, double y) {
    if (!xs_.empty() && !(x >= xs_.back())) {
        x = xs_.back();
    }
    const std::size_t index = xs_.size();
    xs_.push_back(x);
    ys_.push_back(y);

    for (int level = 0; level < kLevels; ++level) {
        auto& buckets = levels_[level];
        const std::size_t b = index >> (kShift * (level + 1));
        const auto offset = static_cast<std::uint32_t>(index - (b << (kShift * (level + 1))));
        if (b == buckets.size()) {
            buckets.push_back({y, y, offset, offset});
            continue;
        }
        Bucket& bucket = buckets[b];
        if (y < bucket.min) {
            bucket.min = y;
            bucket.minOffset = offset;
        }
        if (y > bucket.max) {
            bucket.max = y;
            bucket.maxOffset = offset;
        }
    }

    bool any = index > 0;
    merge(overall_, any, y, index, y, index);
}

void MinMaxEnvelope::clear() {
    xs_.clear();
    ys_.clear();
    for (auto& level : levels_) {
        level.clear();
    }
    overall_ = {};
}

void MinMaxEnvelope::reserve(std::size_t points) {
    xs_.reserve(points);
    ys_.reserve(points);
    for (int level = 0; level < kLevels; ++level) {
        levels_[level].reserve(points / bucketSize(level) + 1);
    }
}

MinMaxEnvelope::Extremes MinMaxEnvelope::overall() const {
    return overall_;
}

void MinMaxEnvelope::take(int level, std::size_t index, Extremes& e, bool& any) const {
    if (level < 0) {
        merge(e, any, ys_[index], index, ys_[index], index);
        return;
    }
    const Bucket& b = levels_[level][index >> (kShift * (level + 1))];
    merge(e, any, b.min, index + b.minOffset, b.max, index + b.maxOffset);
}

MinMaxEnvelope::Extremes MinMaxEnvelope::extremes(std::size_t first, std::size_t last) const {
    Extremes e;
    bool any = false;
    // Level -1 is a single point. Climb while the position is aligned to the next level's
    // buckets and a whole bucket still fits, take the largest buckets that fit, then climb down
    // for the tail.
    auto size = [](int level) { return level < 0 ? std::size_t{1} : bucketSize(level); };
    std::size_t i = first;
    int level = -1;
    while (level + 1 < kLevels) {
        const std::size_t up = size(level + 1);
        while (i % up != 0 && i + size(level) <= last) {
            take(level, i, e, any);
            i += size(level);
        }
        if (i % up != 0 || i + up > last) {
            break;
        }
        ++level;
    }
    for (; level >= -1; --level) {
        while (i + size(level) <= last) {
            take(level, i, e, any);
            i += size(level);
        }
    }
    return e;
}

std::size_t MinMaxEnvelope::lowerIndex(double value) const {
    return static_cast<std::size_t>(std::lower_bound(xs_.begin(), xs_.end(), value) - xs_.begin());
}

std::size_t MinMaxEnvelope::upperIndex(double value) const {
    return static_cast<std::size_t>(std::upper_bound(xs_.begin(), xs_.end(), value) - xs_.begin());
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
    const std::size_t before = lowerIndex(xs_[after - 1]);
    return (value - xs_[before] <= xs_[after] - value) ? before : after;
}

std::vector<MinMaxEnvelope::Column> MinMaxEnvelope::columns(double x0, double x1, int count) const {
    std::vector<Column> result;
    if (count <= 0 || xs_.empty() || !(x1 >= x0)) {
        return result;
    }
    result.reserve(static_cast<std::size_t>(count));
    const double width = (x1 - x0) / count;
    const std::size_t end = upperIndex(x1);
    std::size_t first = lowerIndex(x0);
    auto base = xs_.begin();
    for (int c = 0; c < count && first < end; ++c) {
        std::size_t last = end;
        if (c + 1 < count) {
            const double edge = x0 + width * (c + 1);
            // Search only forward from this column's start: the boundaries only grow.
            last = static_cast<std::size_t>(
                std::lower_bound(base + static_cast<std::ptrdiff_t>(first),
                                 base + static_cast<std::ptrdiff_t>(end), edge) -
                base);
        }
        if (last > first) {
            result.push_back({first, last, extremes(first, last)});
        }
        first = last;
    }
    return result;
}

void MinMaxEnvelope::visibleIndices(double x0, double x1, int count,
                                    std::vector<std::size_t>& out) const {
    out.clear();
    if (xs_.empty() || count <= 0 || !(x1 >= x0)) {
        return;
    }
    const std::size_t begin = lowerIndex(x0);
    const std::size_t end = upperIndex(x1);
    if (begin > 0) {
        out.push_back(begin - 1);
    }
    if (end - begin <= kRawPointsPerColumn * static_cast<std::size_t>(count)) {
        for (std::size_t i = begin; i < end; ++i) {
            out.push_back(i);
        }
    } else {
        for (const Column& col : columns(x0, x1, count)) {
            std::array<std::size_t, 4> pick = {col.first, col.extremes.minIndex,
                                               col.extremes.maxIndex, col.last - 1};
            std::sort(pick.begin(), pick.end());
            for (std::size_t k = 0; k < pick.size(); ++k) {
                if (k == 0 || pick[k] != pick[k - 1]) {
                    out.push_back(pick[k]);
                }
            }
        }
    }
    if (end < xs_.size()) {
        out.push_back(end);
    }
}

}  // namespace tavrix::kit
