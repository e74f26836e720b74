#pragma once

// The board's records of the repetition in progress, from the top that opened it on, for the
// training figures worked out when it closes.

#include <cstddef>
#include <vector>

namespace tavrix {

// One record: time (s) and position (mm).
struct TracePoint {
    double time;
    double position;
};

// The records of the movement since the top that opened the repetition in progress, kept
// whether recording is on or not. A record of the load at rest has no time of its own (its
// period is 0) and tells nothing new: it is left out. Capacity is kept between repetitions:
// no allocation once the longest repetition has been seen.
class MovementTrace {
  public:
    // Longer repetitions keep only their first kCapacity records and are flagged incomplete.
    static constexpr std::size_t kCapacity = std::size_t{1} << 18;

    void Feed(double time, double position) {
        if (!points_.empty() && time <= points_.back().time)
            return;
        if (points_.size() < kCapacity)
            points_.push_back({time, position});
        else
            overflowed_ = true;
    }
    void Clear() {
        points_.clear();
        overflowed_ = false;
    }
    // The repetition that follows opens at record `index`: what came before it goes.
    void DropBefore(std::size_t index) {
        if (index >= points_.size()) {
            Clear();
            return;
        }
        points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Index the next record fed will have.
    std::size_t Size() const { return points_.size(); }

    const std::vector<TracePoint>& Points() const { return points_; }
    bool Incomplete() const { return overflowed_; }

  private:
    std::vector<TracePoint> points_;
    bool overflowed_ = false;
};

}  // namespace tavrix
