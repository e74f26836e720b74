/*
 * Keeps one x store, xs_, for all columns, and per column float y values plus, once it diverges,
 * its own x copy. sharedSize_ marks how much of xs_ is live: a follower as long as it extends xs_,
 * a shorter follower checks its new x against the entry already there. appendRow writes one x for
 * the whole row when every column follows and has exactly sharedSize_ points. Each clear bumps a
 * column's generation so an envelope reading it sums it up again.
 */
#include "graphs/kit/shared_x_series.h"

#include <algorithm>
#include <cmath>

namespace tavrix::kit {

SharedXSeries::SharedXSeries(int columns) {
    columns_.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c) {
        // Each column keeps a pointer to this series' xs_; copying the series is deleted, so that
        // pointer stays tied to it.
        columns_.emplace_back(xs_);
    }
}

void SharedXSeries::append(int column, double y, double xIncrement) {
    Column& col = columns_.at(index(column));
    const std::size_t n = col.ys.size();
    double x = 0.0;
    if (n > 0) {
        const double step = (std::isfinite(xIncrement) && xIncrement > 0) ? xIncrement : 0.0;
        // A first point after a clear sits at 0; after a point at x = 2 with increment 0.5 the new
        // x is 2.5.
        x = col.x(n - 1) + step;
    }
    if (col.followsShared) {
        // Entries from sharedSize_ on are stale from before a clear, so they are overwritten
        // before the store is grown.
        if (n == sharedSize_) {
            if (n < xs_.size()) {
                xs_[n] = x;
            } else {
                xs_.push_back(x);
            }
            ++sharedSize_;
        } else if (xs_[n] != x) {
            // Another column put another x here: this one goes on alone.
            col.ownX.clear();
            // The column copies the shared x of its n existing points; the diverging x is appended
            // just below.
            for (std::size_t i = 0; i < n; ++i) {
                col.ownX.push_back(xs_[i]);
            }
            col.followsShared = false;
        }
    }
    if (!col.followsShared) {
        col.ownX.push_back(x);
    }
    col.ys.push_back(static_cast<float>(y));
}

void SharedXSeries::appendRow(double xIncrement, std::span<const double> ys) {
    const std::size_t n = sharedSize_;
    // n > 0 is needed because the row's x is derived from xs_[n - 1]; otherwise each value goes
    // through append.
    const bool inStep = ys.size() >= columns_.size() && n > 0 &&
                        std::all_of(columns_.begin(), columns_.end(), [n](const Column& col) {
                            return col.followsShared && col.ys.size() == n;
                        });
    if (!inStep) {
        const std::size_t count = std::min(ys.size(), columns_.size());
        for (std::size_t c = 0; c < count; ++c) {
            append(static_cast<int>(c), ys[c], xIncrement);
        }
        return;
    }
    const double step = (std::isfinite(xIncrement) && xIncrement > 0) ? xIncrement : 0.0;
    const double x = xs_[n - 1] + step;
    if (n < xs_.size()) {
        xs_[n] = x;
    } else {
        xs_.push_back(x);
    }
    ++sharedSize_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        columns_[c].ys.push_back(static_cast<float>(ys[c]));
    }
}

void SharedXSeries::clear() {
    for (Column& col : columns_) {
        col.ys.clear();
        col.ownX.clear();
        col.followsShared = true;
        ++col.generation_;
    }
    xs_.clear();
    sharedSize_ = 0;
}

void SharedXSeries::clear(int column) {
    Column& col = columns_.at(index(column));
    col.ys.clear();
    col.ownX.clear();
    col.followsShared = true;
    ++col.generation_;
    // A column cleared alone may have been the longest follower, so the live shared length is
    // recomputed.
    trimSharedX();
}

void SharedXSeries::trimSharedX() {
    std::size_t longest = 0;
    for (const Column& col : columns_) {
        if (col.followsShared) {
            longest = std::max(longest, col.ys.size());
        }
    }
    sharedSize_ = longest;
    // With no follower holding points the stale entries are dropped too.
    if (longest == 0) {
        xs_.clear();
    }
}

std::size_t SharedXSeries::bytesHeld() const {
    std::size_t bytes = xs_.bytesHeld();
    for (const Column& col : columns_) {
        bytes += col.ys.bytesHeld() + col.ownX.bytesHeld();
    }
    return bytes;
}

}  // namespace tavrix::kit
