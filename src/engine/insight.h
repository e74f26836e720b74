#pragma once

// Training insight: what a coach asks of a set beyond the values list. For each repetition
// the concentric phase the analysis delimits gives the mean and mean propulsive velocities,
// the peak velocity, mean and peak power; across the set, the velocity loss against the best
// repetition so far and whether it reached the cut-off where the set should end.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/concentric_trace.h"
#include "engine/text_format.h"

namespace tavrix {

inline constexpr double kGravity = 9.81;  // m/s²

// The figures of one repetition, SI units.
struct RepetitionFigures {
    double meanVelocity = 0;            // m/s, the values list's average lifting speed
    double meanPropulsiveVelocity = 0;  // m/s
    double peakVelocity = 0;            // m/s
    double meanPower = 0;               // W
    double peakPower = 0;               // W
};

// Speed and acceleration of a trace at each of its samples, from a local least-squares
// parabola through the positions within kSmoothingHalfWindow seconds either side (at least
// kMinNeighbours samples either side where the trace has them). The board's samples are exact
// positions at exact times but their one-step speeds jump by whole steps; the parabola's
// slope and curvature are the speed and acceleration of a smooth movement through them.
struct Kinematics {
    std::vector<double> velocity;      // m/s
    std::vector<double> acceleration;  // m/s²
};
inline constexpr double kSmoothingHalfWindow = 0.02;  // s
inline constexpr int kMinNeighbours = 2;
Kinematics KinematicsOf(const std::vector<TracePoint>& trace);

// The figures from the trace of a concentric phase. meanVelocity is the phase's average speed
// as the analysis computed it (m/s); loadKg the test's load.
RepetitionFigures FiguresOf(const std::vector<TracePoint>& trace, double meanVelocity,
                            double loadKg);

// One repetition of the set.
struct SetRow {
    std::int32_t number = 0;  // as in the values list
    RepetitionFigures figures;
    BandColour colour;         // the band of its mean velocity
    double bestSoFar = 0;      // m/s, best mean velocity up to and including this one
    double velocityLoss = 0;   // %
    bool cutOff = false;       // the cut-off has been reached by now
    bool firstCutOff = false;  // this is the repetition that reached it
};

// The set: the repetitions since the acquisition started.
class SetTracker {
  public:
    // cutoffPct <= 0: no cut-off.
    const SetRow& Add(std::int32_t number, const RepetitionFigures& figures, BandColour colour,
                      float cutoffPct);
    void Clear() { rows_.clear(); }
    // A repetition brought back from a set file, with the figures it was written with.
    void Append(const SetRow& row) { rows_.push_back(row); }

    const std::vector<SetRow>& Rows() const { return rows_; }
    double Best() const { return rows_.empty() ? 0 : rows_.back().bestSoFar; }
    double MeanOfMeans() const;  // m/s, mean of the repetitions' mean velocities

  private:
    std::vector<SetRow> rows_;
};

// Told of every repetition of the set as it is added, and when a new set begins.
class InsightListener {
  public:
    virtual ~InsightListener() = default;
    virtual void SetStarted() = 0;
    virtual void RepetitionAdded(const SetRow& row, const SetTracker& set) = 0;
};

// Sits between the analysis and the display it would otherwise talk to: forwards everything,
// and for each finished repetition works out its figures from the trace and adds them to the
// set. The set restarts when the time graph is cleared, at the first repetition that counts.
class InsightDisplay : public AnalysisDisplay {
  public:
    InsightDisplay(AnalysisDisplay& inner, const TestParameters& test)
        : inner_(inner), test_(test) {}

    void SetListener(InsightListener* listener) { listener_ = listener; }
    // A new set: the repetitions so far are forgotten.
    void StartSet();
    // A set brought back from its set file: its repetitions told to the listener one by one,
    // as they came live.
    void ShowSet(const std::vector<SetRow>& rows);

    void RepetitionFinished(const FinishedRepetition& repetition) override;
    void TimeGraphCleared() override;
    void CursorsMoved(float cursor1X, float cursor2X) override;
    ConcentricTrace* Trace() override { return &trace_; }

    const SetTracker& Set() const { return set_; }

  private:
    AnalysisDisplay& inner_;
    const TestParameters& test_;
    InsightListener* listener_ = nullptr;
    ConcentricTrace trace_;
    SetTracker set_;
};

// The insight table of a set: header "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;
// MeanPower;PeakPower;VelocityLoss;CutOff", then a line a repetition. Velocities in m/s with 3
// decimals, powers in W with 1, velocity loss in % with 1. Lines end with `eol`.
void WriteInsightTable(std::ostream& out, const std::vector<SetRow>& rows, const TextLocale& locale,
                       const char* eol);

}  // namespace tavrix
