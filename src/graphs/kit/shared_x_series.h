#pragma once

// Plots that always receive their values together, at the same x, such as position and speed
// sample by sample: their x is kept once, each plot keeps only its y. Each column is a
// PointSource for one plot's MinMaxEnvelope.
//
// A column's x follows the rule of a plot's own points: its first value after a clear sits at
// x = 0, each later one at the previous x plus its increment. A column that reaches an x the
// shared one does not have (other increments, or one column cleared alone) goes on with an x
// of its own, so every column always has exactly the x it would have alone.
//
// Plain C++: no Qt, tested against plots of their own points.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/sample_store.h"
#include "graphs/kit/point_source.h"

namespace tavrix::kit {

class SharedXSeries {
  public:
    explicit SharedXSeries(int columns);
    SharedXSeries(const SharedXSeries&) = delete;
    SharedXSeries& operator=(const SharedXSeries&) = delete;

    int columnCount() const { return static_cast<int>(columns_.size()); }

    // Appends y to column `column` (from 0). A negative or non-finite increment counts as 0.
    void append(int column, double y, double xIncrement);
    // Value c to column c, all at the same increment: the same as appending them one by one,
    // done once for the x while the columns are in step. Extra values are ignored.
    void appendRow(double xIncrement, std::span<const double> ys);
    void clear();
    void clear(int column);

    const PointSource& points(int column) const { return columns_.at(index(column)); }

    // Bytes held by the points, shared x included.
    std::size_t bytesHeld() const;

  private:
    class Column final : public PointSourceOf<Column> {
      public:
        explicit Column(const ChunkedStore<double>& shared) : shared_(&shared) {}
        std::size_t size() const final { return ys.size(); }
        double x(std::size_t i) const final { return followsShared ? (*shared_)[i] : ownX[i]; }
        double y(std::size_t i) const final { return ys[i]; }
        std::uint64_t generation() const final { return generation_; }

        ChunkedStore<float> ys;
        // Used only once the column has left the shared x.
        ChunkedStore<double> ownX;
        bool followsShared = true;
        std::uint64_t generation_ = 0;

      private:
        const ChunkedStore<double>* shared_;
    };

    static std::size_t index(int column) { return static_cast<std::size_t>(column); }
    // Shortens the shared x to the longest column that follows it.
    void trimSharedX();

    // Entries from sharedSize_ on are left from before a clear and are written over.
    ChunkedStore<double> xs_;
    std::size_t sharedSize_ = 0;
    std::vector<Column> columns_;
};

}  // namespace tavrix::kit
