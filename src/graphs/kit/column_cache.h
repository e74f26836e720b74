#pragma once

// The grid columns of a series that the last frame drew, kept for the next one. A view is
// drawn on columns one pixel wide, taken from a grid anchored at x = 0 (see
// MinMaxEnvelope::Column), so views of the same scale share their columns. Columns that can no
// longer change are reused: after a pan only the columns that came into view are computed, and
// as points arrive only the columns they fall in. A change of scale (a zoom, a resize) or a clear
// of the series starts afresh.
//
// Plain C++, tested against computing every column anew.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphs/kit/minmax_envelope.h"

namespace tavrix::kit {

class ColumnCache {
  public:
    using Column = MinMaxEnvelope::Column;

    // The columns that hold points of `series` as it is now, for the view [x0, x1] drawn on
    // `pixels` columns: the same as series.columns(width(), from(), to()).
    const std::vector<Column>& update(const MinMaxEnvelope& series, double x0, double x1,
                                      int pixels);

    // The grid of the last update: column width and the first and last column of the view.
    double width() const { return width_; }
    std::int64_t from() const { return from_; }
    std::int64_t to() const { return to_; }

    // How many columns the last update computed rather than reused.
    std::size_t computed() const { return computed_; }

  private:
    void compute(const MinMaxEnvelope& series, std::int64_t from, std::int64_t to);

    const MinMaxEnvelope* series_ = nullptr;
    std::uint64_t generation_ = 0;
    double width_ = 0;
    std::int64_t from_ = 0;
    std::int64_t to_ = -1;
    // Columns from here on held the series' last point when computed and may still grow.
    std::int64_t open_ = 0;
    std::vector<Column> columns_;
    std::vector<Column> next_;
    std::size_t computed_ = 0;
};

}  // namespace tavrix::kit
