#pragma once

// A growing series of (x, y) points with x never decreasing, plus a min/max envelope kept up to
// date as points arrive. The envelope answers "lowest and highest y between two indices" in a
// time that depends on the bucket sizes, not on the length of the series, so drawing one frame
// of a series of millions of points never walks the whole series.
//
// Plain C++: no Qt, so it can be tested and measured on its own. The points live in fixed
// chunks, as a recording's samples do: an hour on the time graph is tens of millions of points,
// and a vector would copy them all each time it doubled. y is kept in single precision.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sample_store.h"

namespace tavrix::kit {

class MinMaxEnvelope {
  public:
    // Level L sums up 8^(L+1) consecutive points: 8, 64, 512, ... up to 8^8 (16.7 million).
    // Small buckets keep the single points and partial buckets scanned at the two ends of a
    // column few; measured faster than buckets of 16 or 64 for views of 1 to 5 million points.
    static constexpr int kLevels = 8;
    static constexpr int kShift = 3;

    struct Extremes {
        double min = 0;
        double max = 0;
    };

    // One column of a grid of columns of equal width w anchored at x = 0: column n holds the
    // points with n·w <= x < (n+1)·w, here the points [first, last).
    struct Column {
        std::int64_t index = 0;
        std::size_t first = 0;
        std::size_t last = 0;
        Extremes extremes;
    };

    // Adds one point. An x below the last one is raised to it, so x never decreases.
    void append(double x, double y);
    void clear();

    std::size_t size() const { return xs_.size(); }
    bool empty() const { return xs_.empty(); }
    double x(std::size_t i) const { return xs_[i]; }
    double y(std::size_t i) const { return ys_[i]; }
    double lastX() const { return xs_[xs_.size() - 1]; }

    // The lowest and highest y over the whole series (the series must not be empty).
    Extremes overall() const { return overall_; }

    // The lowest and highest y of the points [first, last); first < last <= size().
    Extremes extremes(std::size_t first, std::size_t last) const;

    // First index at or after `from` whose x is >= value (size() if none). The answer must not
    // lie before `from`: a hint for searches that move forward.
    std::size_t lowerIndex(double value, std::size_t from = 0) const;
    // First index at or after `from` whose x is > value (size() if none).
    std::size_t upperIndex(double value, std::size_t from = 0) const;

    // Index of the point whose x is nearest to value; a tie goes to the earlier point. The series
    // must not be empty.
    std::size_t nearestIndex(double value) const;

    // The columns n in [from, to] of the grid of width `width` that hold points, left to right.
    void columns(double width, std::int64_t from, std::int64_t to, std::vector<Column>& out) const;
    std::vector<Column> columns(double width, std::int64_t from, std::int64_t to) const;
    // The grid column holding x.
    static std::int64_t columnOf(double x, double width);

    // Counts the clears, so a copy of results can tell it belongs to data that are gone.
    std::uint64_t generation() const { return generation_; }

  private:
    struct Bucket {
        float min;
        float max;
    };

    static constexpr std::size_t bucketSize(int level) {
        return std::size_t{1} << (kShift * (level + 1));
    }
    void scanPoints(std::size_t from, std::size_t to, Extremes& e) const;
    void scanBuckets(int level, std::size_t from, std::size_t to, Extremes& e) const;
    // First index in [from, to) whose x is not `before`, x being sorted.
    template <typename Before>
    std::size_t partitionPoint(std::size_t from, std::size_t to, Before before) const;
    template <typename Before>
    std::size_t search(std::size_t from, Before before) const;
    // lowerIndex(value) knowing the answer lies in [lo, hi] and is likely near `guess`.
    std::size_t lowerIndexNear(double value, std::size_t guess, std::size_t lo,
                               std::size_t hi) const;

    // x in double, as the clock runs for hours; y in single precision, all a chart needs.
    ChunkedStore<double> xs_;
    ChunkedStore<float> ys_;
    std::array<std::vector<Bucket>, kLevels> levels_;
    // x of the first point of every level-0 bucket: a short array to search before the long one.
    std::vector<double> bucketFirstX_;
    Extremes overall_;
    std::uint64_t generation_ = 0;
};

}  // namespace tavrix::kit
