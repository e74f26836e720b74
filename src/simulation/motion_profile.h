#pragma once

// Where the load is over time: squat-like sets built from a few figures, or a recorded
// trace read from a CSV file. Tests, benchmarks and the simulated board all play these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrix::sim {

// A set of squat-like repetitions. The load rests at topMm, then each repetition goes down
// by depthMm (eccentric), pauses, comes back up (concentric) and pauses at the top. Speeds
// are the mean speeds of the phases; within a phase the speed rises and falls smoothly as a
// half sine, peaking at pi/2 times the mean.
struct SquatSet {
    int reps = 5;
    double depthMm = 500;
    double concentricSpeed = 500;  // mm/s, mean of the upward phase
    double eccentricSpeed = 400;   // mm/s, mean of the downward phase
    double pauseTopS = 1.0;        // after each repetition
    double pauseBottomS = 0.5;     // between the two phases
    double restBeforeS = 2.0;      // before the first repetition; never less than kMinRestS
    double topMm = 0;              // starting position
    double noiseMm = 0;            // amplitude of the position noise, 0 for none
    double fatiguePct = 0;         // each lift this much slower than the one before, 0 to < 100
    std::uint32_t seed = 1;        // the same seed gives the same noise

    static constexpr double kMinRestS = 1.5;
};

class MotionProfile {
  public:
    // Preconditions: reps >= 0, depth and speeds above 0, pauses and noise not negative,
    // fatigue from 0 to below 100.
    static MotionProfile Squats(const SquatSet& set);

    // Lines "time_s,position_mm" with strictly increasing times from 0 on, at least two of
    // them; an optional header line "time_s,position_mm", blank lines skipped. Positions
    // between the points are interpolated linearly; before the first point the load is held
    // at its first position. name is used in the messages.
    static std::optional<MotionProfile> FromCsvText(std::string_view text, std::string_view name,
                                                    std::string* error);
    static std::optional<MotionProfile> FromCsvFile(const std::string& path, std::string* error);

    double Duration() const { return duration_; }  // s; the load is held still afterwards
    double PositionAt(double t) const;             // mm
    double SpeedAt(double t) const;                // mm/s, positive upwards

  private:
    enum class Shape { Linear, Smooth };
    struct Segment {
        double t0, t1;  // s
        double p0, p1;  // mm
        Shape shape;
    };

    void Append(double duration, double toPosition, Shape shape);
    const Segment* SegmentAt(double t) const;
    double NoiseAt(double t) const;
    double NoiseSlopeAt(double t) const;
    // The two knots around t and how far t is from the first to the second, 0 to 1; none
    // outside the noise.
    struct NoiseSpan {
        double from;
        double to;
        double fraction;
    };
    std::optional<NoiseSpan> NoiseSpanAt(double t) const;

    std::vector<Segment> segments_;
    double startPosition_ = 0;
    double duration_ = 0;
    std::vector<double> noiseKnots_;  // one every kNoiseSpacing s; 0 at both ends
};

}  // namespace tavrix::sim
