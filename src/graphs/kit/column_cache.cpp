#include "graphs/kit/column_cache.h"

#include <algorithm>
#include <cmath>

namespace tavrix::kit {

void ColumnCache::compute(const MinMaxEnvelope& series, std::int64_t from, std::int64_t to) {
    // Past the last point there is nothing to find.
    to = std::min(to, MinMaxEnvelope::columnOf(series.lastX(), width_));
    if (from <= to) {
        series.columns(width_, from, to, next_);
        computed_ += static_cast<std::size_t>(to - from + 1);
    }
}

const std::vector<ColumnCache::Column>& ColumnCache::update(const MinMaxEnvelope& series, double x0,
                                                            double x1, int pixels) {
    computed_ = 0;
    next_.clear();
    const double width = (x1 - x0) / std::max(pixels, 1);
    if (series.empty() || !(width > 0) || !std::isfinite(width)) {
        columns_.clear();
        to_ = from_ - 1;
        return columns_;
    }
    // A width that differs only in its last bits (a pan shifts both ends of the range) is the
    // same grid; keep the one in use so the columns stay the same.
    const bool sameGrid = series_ == &series && generation_ == series.generation() &&
                          std::abs(width - width_) <= width_ * 1e-9;
    if (!sameGrid) {
        series_ = &series;
        generation_ = series.generation();
        width_ = width;
        to_ = from_ - 1;  // nothing to keep
    }
    const std::int64_t from = MinMaxEnvelope::columnOf(x0, width_);
    const std::int64_t to = MinMaxEnvelope::columnOf(x1, width_);

    // What can be kept: columns already computed, inside the new range, and closed.
    const std::int64_t keepFrom = std::max(from, from_);
    const std::int64_t keepTo = std::min({to, to_, open_ - 1});
    if (keepFrom > keepTo) {
        compute(series, from, to);
    } else {
        compute(series, from, keepFrom - 1);
        for (const Column& c : columns_) {
            if (c.index >= keepFrom && c.index <= keepTo) {
                next_.push_back(c);
            }
        }
        compute(series, keepTo + 1, to);
    }
    columns_.swap(next_);
    from_ = from;
    to_ = to;
    open_ = MinMaxEnvelope::columnOf(series.lastX(), width_);
    return columns_;
}

}  // namespace tavrix::kit
