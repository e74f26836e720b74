#pragma once

// The recorded samples as the points of a time graph plot: x is a sample's Time and y one of
// its values (Position or Speed). A plot attached to it keeps only its envelope levels: the
// samples stay once, in the store.
//
// The plot shows the first n samples, n being what its owner was last told the store holds,
// so it never reads a sample before the sample has been announced. Points that start from a
// reset begin with the point (0, 0) the reset leaves on the graph, so the picture is the one
// the charted points of the same samples would make.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/model.h"
#include "graphs/kit/point_source.h"

namespace tavrix {

class SamplePoints final : public kit::PointSourceOf<SamplePoints> {
  public:
    using Field = float SampleRecord::*;

    // `store` must outlive the points.
    SamplePoints(const SampleStore& store, Field y, bool fromOrigin = false)
        : store_(&store), y_(y), first_(fromOrigin ? 1 : 0) {}

    // The store holds n samples now. Fewer than before means it was cleared meanwhile.
    void ShowUpTo(std::size_t n) {
        if (n < count_)
            ++generation_;
        count_ = n;
    }
    // The store was cleared (and the graph with it, origin included): nothing is shown until
    // the next ShowUpTo.
    void Restart() {
        count_ = 0;
        first_ = 0;
        ++generation_;
    }

    std::size_t size() const final { return first_ + std::min(count_, store_->size()); }
    double x(std::size_t i) const final { return i < first_ ? 0.0 : (*store_)[i - first_].Time; }
    double y(std::size_t i) const final { return i < first_ ? 0.0 : (*store_)[i - first_].*y_; }
    std::uint64_t generation() const final { return generation_; }

  private:
    const SampleStore* store_;
    Field y_;
    std::size_t first_;  // 1 while the origin leads the samples
    std::size_t count_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace tavrix
