#pragma once

// A series of (x, y) points with x never decreasing, plus a min/max envelope kept up to date as
// points arrive. The envelope answers "lowest and highest y between two indices" in a time that
// depends on the bucket sizes, not on the length of the series, so drawing one frame of a series
// of millions of points never walks the whole series.
//
// The points are either the envelope's own (append) or read from a source kept by someone else
// (attach), such as a series shared by several plots or a recording's samples: then the envelope
// levels are all the memory it adds, and update() takes in the points the source gained.
//
// Plain C++: no Qt, so it can be tested and measured on its own. Own points live in fixed
// chunks, as a recording's samples do: an hour on the time graph is tens of millions of points,
// and a vector would copy them all each time it doubled. y is kept in single precision.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphs/kit/envelope_levels.h"
#include "graphs/kit/point_source.h"

namespace tavrix::kit {

class MinMaxEnvelope {
  public:
    static constexpr int kLevels = EnvelopeLevels::kLevels;
    static constexpr int kShift = EnvelopeLevels::kShift;

    using Extremes = kit::Extremes;
    using Column = EnvelopeColumn;

    // An empty series of its own points.
    MinMaxEnvelope();
    // The points of `points`, which must outlive the envelope or be replaced by attach().
    explicit MinMaxEnvelope(const PointSource& points);
    MinMaxEnvelope(MinMaxEnvelope&&) noexcept;
    MinMaxEnvelope& operator=(MinMaxEnvelope&&) noexcept;
    ~MinMaxEnvelope();

    // Adds one point to its own points (std::logic_error when attached to a source). An x below
    // the last one is raised to it, so x never decreases.
    void append(double x, double y);
    // Empties its own points, or forgets the summary of a source's (the next update() reads the
    // source from its start).
    void clear();

    // Reads the points from `points` from now on (nullptr: back to its own points, empty).
    void attach(const PointSource* points);
    bool attached() const { return attached_; }
    // Takes in the points the source gained since the last update; a source that was cleared
    // (another generation) or shrank is summed up again from its start.
    void update();

    // The points summed up so far (all of them, for own points).
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    double x(std::size_t i) const { return points_->x(i); }
    double y(std::size_t i) const { return points_->y(i); }
    double lastX() const { return x(size() - 1); }

    // The lowest and highest y over the whole series (the series must not be empty).
    Extremes overall() const { return levels_.overall(); }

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
    static std::int64_t columnOf(double x, double width) { return PointSource::columnOf(x, width); }

    // Counts the restarts, so a copy of results can tell it belongs to data that are gone.
    std::uint64_t generation() const { return generation_; }

  private:
    class OwnPoints;

    void restart();

    // Heap-held so that a move keeps points_ valid.
    std::unique_ptr<OwnPoints> own_;
    const PointSource* points_;
    bool attached_ = false;
    EnvelopeLevels levels_;
    std::uint64_t sourceGeneration_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace tavrix::kit
