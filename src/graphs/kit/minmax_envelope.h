#pragma once

// A growing series of (x, y) points with x never decreasing, plus a min/max envelope kept up to
// date as points arrive. The envelope answers "lowest and highest y between two indices" in a
// time that depends on the bucket sizes, not on the length of the series, so drawing one frame
// of a series of millions of points never walks the whole series.
//
// Plain C++: no Qt, so it can be tested and measured on its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrix::kit {

class MinMaxEnvelope {
  public:
    // Level L groups kBucketSizes[L] consecutive points: 64, 4096, 262144, 16777216.
    static constexpr int kLevels = 4;
    static constexpr int kShift = 6;

    // Lowest and highest y of an index range, with the index where each first occurs.
    struct Extremes {
        double min = 0;
        double max = 0;
        std::size_t minIndex = 0;
        std::size_t maxIndex = 0;
    };

    // One pixel column of a visible x range: the points [first, last) fall inside it.
    struct Column {
        std::size_t first = 0;
        std::size_t last = 0;
        Extremes extremes;
    };

    // Adds one point. An x below the last one is raised to it, so x never decreases.
    void append(double x, double y);
    void clear();
    void reserve(std::size_t points);

    std::size_t size() const { return xs_.size(); }
    bool empty() const { return xs_.empty(); }
    double x(std::size_t i) const { return xs_[i]; }
    double y(std::size_t i) const { return ys_[i]; }
    double lastX() const { return xs_.back(); }

    // The lowest and highest y over the whole series (the series must not be empty).
    Extremes overall() const;

    // The lowest and highest y of the points [first, last); first < last <= size().
    Extremes extremes(std::size_t first, std::size_t last) const;

    // First index whose x is >= value (size() if none).
    std::size_t lowerIndex(double value) const;
    // First index whose x is > value (size() if none).
    std::size_t upperIndex(double value) const;

    // Index of the point whose x is nearest to value; a tie goes to the earlier point. The series
    // must not be empty.
    std::size_t nearestIndex(double value) const;

    // Splits [x0, x1] into `count` columns of equal width and gives the extremes of every column
    // that holds points. Column c takes the points with x0 + c·w <= x < x0 + (c+1)·w, the last
    // column also those at exactly x1.
    std::vector<Column> columns(double x0, double x1, int count) const;

    // The points to draw for the visible range [x0, x1] on `count` pixel columns, written to
    // `out` as index list. With few points in range they are all given; otherwise each column
    // gives its first, lowest, highest and last point in index order, so a line through them
    // covers exactly the pixels the full series would. The nearest point outside each end is
    // included so the line runs to the edges of the view.
    void visibleIndices(double x0, double x1, int count, std::vector<std::size_t>& out) const;

  private:
    struct Bucket {
        double min;
        double max;
        std::uint32_t minOffset;  // from the bucket's first index
        std::uint32_t maxOffset;
    };

    static constexpr std::size_t bucketSize(int level) {
        return std::size_t{1} << (kShift * (level + 1));
    }
    void take(int level, std::size_t index, Extremes& e, bool& any) const;

    std::vector<double> xs_;
    std::vector<double> ys_;
    std::array<std::vector<Bucket>, kLevels> levels_;
    Extremes overall_;
};

}  // namespace tavrix::kit
