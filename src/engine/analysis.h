#pragma once

// The repetition analysis: fed one sample at a time, it finds the tops and bottoms of the
// movement with a 15/20 mm/s hysteresis, opens and closes repetitions, computes the figures
// of both phases as the values list shows them and publishes every finished repetition.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model.h"
#include "engine/movement_trace.h"
#include "engine/text_format.h"

namespace tavrix {

// A colour as the displays use it: red, green, blue; Packed() is red + 256 green + 65536 blue.
struct BandColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    constexpr std::int32_t Packed() const { return red + 256 * green + 65536 * blue; }
    friend constexpr bool operator==(BandColour, BandColour) = default;
};

inline constexpr BandColour kAboveBand{255, 255, 0};  // yellow: faster than the band
inline constexpr BandColour kInBand{0, 255, 0};       // green
inline constexpr BandColour kBelowBand{255, 0, 0};    // red: slower than the band

inline constexpr int kValueColumns = 15;
using ValueRow = std::array<std::string, kValueColumns>;

// Colour of an average lifting speed against the test's band: yellow above the upper
// limit, green from the lower limit up to the upper one, red below.
BandColour BandColourOf(float concAvgSpeed, const TestParameters& test);

// The fifteen texts of a repetition's row in the values list.
ValueRow ValueRowOf(std::int32_t number, const RepetitionRecord& rep, const TextLocale& locale);

// A repetition just finished, as the displays show it.
struct FinishedRepetition {
    std::int32_t number = 0;                 // k: 1 for the first; its list row is k - 1
    ValueRow columns;                        // the row of the values list
    float concAvgSpeed = 0;                  // for the speed bar and the numeric display
    BandColour colour;                       // of the speed bar's pointer and the numeric display
    std::array<float, 3> repetitionGraph{};  // appended to plots 1, 2, 3 with x increment 1
    // The lift was shown when it stalled and has gone on since: this replaces repetition
    // `number`, already shown, instead of adding one.
    bool replacesShown = false;
    // The records from the top that opened the repetition to the one that closed it, for
    // the training figures; valid during the call only.
    const std::vector<TracePoint>* trace = nullptr;
};

// Repetition `number` of the records as the displays take it: its row, its mean concentric
// speed with the band's colour, and its point of the repetition graph. No trace: the training
// figures come from the records themselves.
FinishedRepetition FinishedRepetitionOf(std::int32_t number, const RepetitionRecord& rep,
                                        const TestParameters& test, const TextLocale& locale);

// What the analysis shows. The graph window implements it; tests and the command-line tool
// collect what it receives.
class AnalysisDisplay {
  public:
    virtual ~AnalysisDisplay() = default;
    // A repetition closed; with replacesShown, a new version of one already shown.
    virtual void RepetitionFinished(const FinishedRepetition& repetition) = 0;
    // The clock restarted where the set's first repetition begins: every plot of the time
    // graph empties.
    virtual void TimeGraphCleared() = 0;
    // "Cursor_1" and "Cursor_2" of the time graph, framing the repetition just closed.
    virtual void CursorsMoved(float cursor1X, float cursor2X) = 0;
};

// How the movement is cut into repetitions. Every lift of more than the minimum shift is one
// repetition: the descent before it (from the top the bar last left, or from where it was
// when the set began) and the lift itself. A repetition closes, and is shown, at the first
// record that finds the bar no longer rising after it; the last one also at the end of the
// acquisition. A pause or a slowing inside a rise is neither a bottom nor a top: only a
// descent of more than kTurnMarginMm below its highest point ends the lift, and a rise of more
// than kResumeMarginMm above it goes on with the same lift (whose row, if shown, is
// replaced). The
// clock, the recorded samples and the time graph restart at the set's first movement.
class RepetitionAnalysis {
  public:
    RepetitionAnalysis(AcquisitionState& state, const TestParameters& test,
                       AnalysisDisplay& display, const TextLocale& locale)
        : state_(state), test_(test), display_(&display), locale_(locale) {}

    // Publishes to another display from the next sample on.
    void ShowOn(AnalysisDisplay& display) { display_ = &display; }
    // A new acquisition: nothing seen yet.
    void Restart();
    // Until the next Restart, the clock is a recording's own: the set's first movement
    // neither restarts it nor clears the samples and the time graph.
    void FollowClock() { followClock_ = true; }

    // One sample, after its period has been added to ElapsedTime.
    void ProcessSample(double Position, float Speed);
    // The sample about to be given to ProcessSample as block processing has it, recorded or
    // not: the analysis keeps those of the repetition that may still change (the one in
    // progress, or the lift just shown, which may go on), so a recording switched on in the
    // middle of a set can begin where that repetition began.
    void KeepSample(const SampleRecord& sample);
    // The samples from where the repetition that may still change opened, and its number;
    // 0 when there is none to begin a recording with (the set has not begun, or more samples
    // came since its opening than are kept).
    const std::vector<SampleRecord>& KeptSamples() const { return kept_; }
    std::int32_t KeptFirstRepetition() const;
    // A recording's first sample opens repetition k (a recording switched on during a set
    // begins where the repetition then in progress opened): the clock is the recording's own,
    // repetitions 1 to k - 1 stay as they are.
    void OpenRecordingAt(std::int32_t k, double Position);
    // The acquisition ended: a lift still rising counts, closed at its last record.
    void Finish();

    float MaxSpeedSoFar() const { return MaxSpeedSoFar_; }
    float MinSpeedSoFar() const { return MinSpeedSoFar_; }

    static constexpr float kRisingThreshold = 20;   // mm/s, strictly above: rising
    static constexpr float kFallingThreshold = 15;  // mm/s, strictly below: not rising
    // mm: how far the bar goes down from the lift's highest point to end the lift: over two
    // of the serial board's 7.7 mm records, and far above a bar's vibration.
    static constexpr double kTurnMarginMm = 15;
    // mm: how far above its highest point a stopped lift must rise again to go on: above a
    // bar's vibration and a record's rounding, below one serial record.
    static constexpr double kResumeMarginMm = 5;

  private:
    enum class Stage {
        Waiting,  // no lift in progress: the next rise starts one from a bottom
        Lifting,  // rising from the bottom
        AtTop,    // stopped after a lift: a descent ends it, a further rise goes on with it
    };

    void StartClock(double Position);
    void Bottom(double Position);
    void Top(double Position);
    void LiftGoesOn();
    void LiftEnded();
    // The bar rose above the record where the lift shown was found still.
    bool TopCrept() const;
    void Publish(std::int32_t k, bool replaces);

    AcquisitionState& state_;
    const TestParameters& test_;
    AnalysisDisplay* display_;
    const TextLocale& locale_;
    MovementTrace trace_;
    // Highest and lowest speeds since the last top.
    float MaxSpeedSoFar_ = 0;
    float MinSpeedSoFar_ = 0;

    Stage stage_ = Stage::Waiting;
    bool clockStarted_ = false;
    bool followClock_ = false;
    bool havePosition_ = false;
    double lastPosition_ = 0;
    double lastTime_ = 0;          // of the last record at rest before the set's first movement
    double liftHigh_ = 0;          // the highest position of the lift in progress
    std::size_t topRecord_ = 0;    // its trace index
    bool liftShown_ = false;       // the lift in progress has a row
    std::int32_t liftNumber_ = 0;  // the repetition the lift in progress closes
    double liftStartTime_ = 0;     // when that repetition opened
    double liftBottomTime_ = 0;    // when the lift left its bottom

    // The records the last row shown was worked out from.
    std::size_t shownTraceSize_ = 0;

    std::vector<SampleRecord> kept_;    // see KeepSample
    bool keptComplete_ = true;          // no sample since the opening was left out
    std::uint64_t keptGeneration_ = 0;  // counts the times kept_ was given up, full
    std::size_t topKept_ = 0;           // the sample of the last shown top in kept_
    std::uint64_t topGeneration_ = 0;   // kept_'s generation then
};

// Inline: it runs for every sample, thousands of times a second.
// The arithmetic below keeps the precision of the data model on purpose: figures are
// singles, positions arrive as doubles, and a single minus a double is worked out in double
// and stored back as a single. Times are differences of doubles, so a duration is as exact
// after hours as in the first minute.
inline void RepetitionAnalysis::ProcessSample(double Position, float Speed) {
    AcquisitionState& s = state_;
    const double p = Position;
    const float v = Speed;

    // Hysteresis: 0 rising, 1 not rising; 15 to 20 mm/s keeps the state.
    if (v > kRisingThreshold)
        s.PhaseState[0] = 0;
    if (v < kFallingThreshold)
        s.PhaseState[0] = 1;

    if (!clockStarted_) {
        // The set begins with its first movement; the load resting before it counts for
        // nothing.
        const bool moved = v != 0 || (havePosition_ && p != lastPosition_);
        if (!moved) {
            // Only the last record at rest matters for the set that begins.
            if (kept_.size() > 1)
                kept_.erase(kept_.begin(), kept_.end() - 1);
            havePosition_ = true;
            lastPosition_ = p;
            lastTime_ = s.ElapsedTime;
            s.PhaseState[1] = s.PhaseState[0];
            return;
        }
        StartClock(havePosition_ ? lastPosition_ : p);
    }
    const double T = s.ElapsedTime;
    trace_.Feed(T, p);
    lastPosition_ = p;
    // Before the peaks: a lift that goes on takes its own peaks back.
    if (stage_ == Stage::AtTop) {
        if (p < liftHigh_ - kTurnMarginMm)
            LiftEnded();
        else if (p > liftHigh_ + kResumeMarginMm)
            LiftGoesOn();
    }
    if (stage_ == Stage::Lifting && p > liftHigh_)
        liftHigh_ = p;
    {
        RepetitionRecord& R = s.Repetitions[static_cast<std::size_t>(s.RepIndex)];

        // Eccentric and concentric peaks since the opening top.
        if (v < MinSpeedSoFar_) {
            MinSpeedSoFar_ = v;
            R.EccTimeOnMaxSpeed = static_cast<float>(T - s.RepStartTime);
            R.EccMaxSpeed = v;
            R.EccShiftOnMaxSpeed = static_cast<float>(R.StartPos - p);
        }
        if (v > MaxSpeedSoFar_) {
            MaxSpeedSoFar_ = v;
            R.ConcTimeOnMaxSpeed = static_cast<float>(T - s.UpStartTime);
            R.ConcMaxSpeed = v;
            R.ConcShiftOnMaxSpeed = static_cast<float>(p - R.BottomPos);
        }
    }

    if (s.PhaseState[0] != s.PhaseState[1]) {
        if (s.PhaseState[0] == 0 && stage_ == Stage::Waiting)
            Bottom(p);
        else if (s.PhaseState[0] == 1 && stage_ == Stage::Lifting)
            Top(p);  // may grow Repetitions
    }
    s.PhaseState[1] = s.PhaseState[0];
}

}  // namespace tavrix
