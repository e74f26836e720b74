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
#include "engine/movement_trace.h"
#include "engine/text_format.h"

namespace tavrix {

inline constexpr double kGravity = 9.81;  // m/s²

// The figures of one repetition, SI units. Each phase is timed from rest to rest: from the
// instant the bar turns (its speed is zero) to the instant it turns again, each turn found
// from the records around it, not from the first record past a speed threshold as the values
// list does.
struct RepetitionFigures {
    double meanVelocity = 0;            // m/s, range of motion over concentric duration
    double meanPropulsiveVelocity = 0;  // m/s, up to where the bar decelerates faster than g
    double peakVelocity = 0;            // m/s
    double meanPower = 0;               // W
    double peakPower = 0;               // W
    double concentricDuration = 0;      // s
    double rangeOfMotion = 0;           // mm
    double eccentricDuration = 0;       // s, the descent alone: no rest before or after it
    double eccentricMeanVelocity = 0;   // m/s, the descent's mean speed (positive)
    double massKg = 0;                  // the mass the powers are worked out for
    // The part of massKg that is the athlete's body (the rest is the load on the bar); 0 when
    // the body did not count or, for a set read back from its file, is not known.
    double bodyKg = 0;
};

// The smoothing of the speed and acceleration curves: the records, joined by straight lines
// and sampled every kSmoothingStep seconds, go through a second-order Butterworth low-pass
// filter of cut-off kSmoothingCutoffHz forwards and then backwards, which cancels its lag (the
// usual treatment of displacement data in biomechanics), and that twice: a zero-lag
// fourth-order low-pass, -12 dB at 10 Hz, -96 dB at 40 Hz. A bar's lift has its power well below
// 10 Hz; the steps of the board's records and a bar's vibration lie above it.
inline constexpr double kSmoothingCutoffHz = 10;
inline constexpr double kSmoothingStep = 0.001;  // s
// A turn is the vertex of a least-squares parabola through the records of one side of it
// that lie within kTurnFitBandMm of its extreme position (three at least).
inline constexpr double kTurnFitBandMm = 12;
// Records this close to a turn's extreme position may lie on either side of the turn.
inline constexpr double kTurnJitterMm = 3;
// Where the bar shakes as it rests beside a turn (its records near the turn go up and down
// more than once), the turn is where the parabola of the movement meets the level of the
// rest, both fitted at once to the records smoothed as the speeds are; the rest's records over
// at least kTurnRestSpanS give the level. A touch-and-go turn of a bar seen to shake at its
// top is found the same way, the other side a parabola of its own.
inline constexpr double kTurnRestSpanS = 0.1;

// Zero-lag low-pass of a signal sampled every `step` seconds: the filter above, run forwards
// and backwards from rest at the signal's first and last values.
std::vector<double> ZeroLagLowPass(const std::vector<double>& signal, double step, double cutoffHz);

// The figures of the repetition whose records `trace` holds: from the top that opened it (or
// the set's first movement), down to its bottom and up to the top that closed it. massKg is
// the mass that moves with the bar.
RepetitionFigures FiguresOf(const std::vector<TracePoint>& trace, double massKg);

// The mass that moves with the bar: the load and the body's share of the athlete's mass.
double MovingMassKg(const TestParameters& test);
// The body's part of it: the share of the athlete's mass.
double BodyPartKg(const TestParameters& test);

// The smallest range of motion, as a share of the set's largest, of a valid repetition.
inline constexpr double kValidRangeShare = 0.70;

// One repetition of the set.
struct SetRow {
    std::int32_t number = 0;  // as in the values list
    RepetitionFigures figures;
    BandColour colour;                // the band of its mean velocity
    bool autoValid = true;            // range of motion within the set's rule
    std::optional<bool> validByHand;  // the coach's choice, which wins
    bool valid = true;                // what counts: the choice by hand, else the rule
    double bestSoFar = 0;             // m/s, best valid mean velocity up to this one
    double velocityLoss = 0;          // %, against bestSoFar
    bool cutOff = false;              // the cut-off has been reached by now
    bool firstCutOff = false;         // this is the repetition that reached it
};

// The set: the repetitions since the acquisition started. Only valid repetitions count for
// the best, the velocity loss, the cut-off and the means; a repetition is valid when its
// range of motion is at least kValidRangeShare of the set's largest (so a lift can become
// invalid when a later one goes further), unless the coach decided otherwise.
class SetTracker {
  public:
    // cutoffPct <= 0: no cut-off. A number already in the set replaces its row.
    const SetRow& Add(std::int32_t number, const RepetitionFigures& figures, BandColour colour,
                      float cutoffPct);
    // The coach's choice for repetition `number`: valid, not valid, or none (the rule
    // decides). False when the set has no such repetition.
    bool DecideByHand(std::int32_t number, std::optional<bool> valid, float cutoffPct);
    void Clear() { rows_.clear(); }
    // A repetition brought back from a set file, with the figures it was written with.
    void Append(const SetRow& row) { rows_.push_back(row); }

    const std::vector<SetRow>& Rows() const { return rows_; }
    const SetRow* Find(std::int32_t number) const;
    double Best() const;         // m/s, best valid mean velocity
    double MeanOfMeans() const;  // m/s, mean of the valid repetitions' mean velocities
    std::size_t ValidCount() const;
    // The last valid repetition, if any.
    const SetRow* LastValid() const;

  private:
    void Recount(float cutoffPct);
    std::vector<SetRow> rows_;
};

// Told of every repetition of the set as it is added, and when a new set begins.
class InsightListener {
  public:
    virtual ~InsightListener() = default;
    virtual void SetStarted() = 0;
    // A repetition closed; `row` may replace one of the same number (a lift that went on
    // after a stall).
    virtual void RepetitionAdded(const SetRow& row, const SetTracker& set) = 0;
    // Rows other than a new one changed (validity decided by hand): show the set afresh.
    virtual void SetRevised(const SetTracker& set) = 0;
};

// Sits between the analysis and the display it would otherwise talk to: forwards everything,
// and for each finished repetition works out its figures from its records and adds them to
// the set. The set restarts when the time graph is cleared, at the set's first movement.
class InsightDisplay : public AnalysisDisplay {
  public:
    InsightDisplay(AnalysisDisplay& inner, const TestParameters& test)
        : inner_(inner), test_(test) {}

    void SetListener(InsightListener* listener) { listener_ = listener; }
    // A new set: the repetitions so far are forgotten.
    void StartSet();
    // A set brought back from its set file: its repetitions told to the listener one by one,
    // as they came live. The file keeps the whole mass moved; the part above the test's load
    // (the set's own while it is shown) is the body's.
    void ShowSet(const std::vector<SetRow>& rows);
    // The coach's choice for repetition `number` (none: the rule decides).
    void DecideByHand(std::int32_t number, std::optional<bool> valid);
    // A set brought back from a file: its rows as they were.
    void Restore(const std::vector<SetRow>& rows);

    void RepetitionFinished(const FinishedRepetition& repetition) override;
    void TimeGraphCleared() override;
    void CursorsMoved(float cursor1X, float cursor2X) override;
    const SetTracker& Set() const { return set_; }

  private:
    AnalysisDisplay& inner_;
    const TestParameters& test_;
    InsightListener* listener_ = nullptr;
    SetTracker set_;
};

// The insight table of a set: header "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;
// MeanPower;PeakPower;VelocityLoss;CutOff;ConcentricDuration;RangeOfMotion;EccentricDuration;
// EccentricMeanVelocity;Valid", then a line a repetition. Velocities in m/s with 3 decimals,
// powers in W with 1, velocity loss in % with 1, durations in s with 3, range in mm with 0;
// Valid 1 or 0. Lines end with `eol`.
inline constexpr const char* kInsightHeader =
    "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
    "CutOff;ConcentricDuration;RangeOfMotion;EccentricDuration;EccentricMeanVelocity;Valid";
void WriteInsightTable(std::ostream& out, const std::vector<SetRow>& rows, const TextLocale& locale,
                       const char* eol);

}  // namespace tavrix
