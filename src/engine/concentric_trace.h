#pragma once

// The samples of the concentric phase in progress, for the figures of a repetition worked
// out when it closes.

#include <cstddef>
#include <vector>

namespace tavrix {

// One sample of the concentric phase in progress: time (s) and position (mm).
struct TracePoint {
    double time;
    double position;
};

// The samples of the concentric phase in progress, kept whether recording is on or not. The
// analysis feeds it every sample before looking at it; a sample that follows a non-rising one
// starts the trace afresh, so when a top is reached the trace holds exactly the samples from
// the bottom (the first rising sample) to the top. Capacity is kept between repetitions: no
// allocation once the longest phase has been seen.
class ConcentricTrace {
  public:
    // Longer phases keep only their first kCapacity samples and are flagged incomplete.
    static constexpr std::size_t kCapacity = std::size_t{1} << 18;

    // rising: the phase after the previous sample (the analysis' PhaseState[0] == 0).
    void Feed(bool rising, double time, double position) {
        if (!rising) {
            points_.clear();
            overflowed_ = false;
        } else if (!points_.empty() && time <= points_.back().time) {
            return;  // a record of the load at rest: no time of its own, nothing new
        }
        if (points_.size() < kCapacity)
            points_.push_back({time, position});
        else
            overflowed_ = true;
    }

    const std::vector<TracePoint>& Points() const { return points_; }
    bool Incomplete() const { return overflowed_; }

  private:
    std::vector<TracePoint> points_;
    bool overflowed_ = false;
};

}  // namespace tavrix
