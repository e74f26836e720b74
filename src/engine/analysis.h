#pragma once

// The repetition analysis: fed one sample at a time, it finds the tops and bottoms of the
// movement with a 15/20 mm/s hysteresis, opens and closes repetitions, computes the figures
// of both phases and publishes every finished repetition.

#include <array>
#include <cstdint>
#include <string>

#include "engine/concentric_trace.h"
#include "engine/model.h"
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
};

// What the analysis shows. The graph window implements it; tests and the command-line tool
// collect what it receives.
class AnalysisDisplay {
  public:
    virtual ~AnalysisDisplay() = default;
    virtual void RepetitionFinished(const FinishedRepetition& repetition) = 0;
    // The clock restarted at the first valid repetition: every plot of the time graph empties.
    virtual void TimeGraphCleared() = 0;
    // "Cursor_1" and "Cursor_2" of the time graph, framing the repetition just closed.
    virtual void CursorsMoved(float cursor1X, float cursor2X) = 0;
    // Where the samples of each concentric phase should go, if anywhere.
    virtual ConcentricTrace* Trace() { return nullptr; }
};

class RepetitionAnalysis {
  public:
    RepetitionAnalysis(AcquisitionState& state, const TestParameters& test,
                       AnalysisDisplay& display, const TextLocale& locale)
        : state_(state),
          test_(test),
          display_(&display),
          locale_(locale),
          trace_(display.Trace()) {}

    // Publishes to another display from the next sample on.
    void ShowOn(AnalysisDisplay& display) {
        display_ = &display;
        trace_ = display.Trace();
    }
    // Forgets the peaks seen since the last top, as a new analysis would.
    void Restart() { MaxSpeedSoFar_ = MinSpeedSoFar_ = 0; }

    // One sample, after its period has been added to ElapsedTime.
    void Elabora_dati(double Position, float Speed);

    float MaxSpeedSoFar() const { return MaxSpeedSoFar_; }
    float MinSpeedSoFar() const { return MinSpeedSoFar_; }

    static constexpr float kRisingThreshold = 20;   // mm/s, strictly above: rising
    static constexpr float kFallingThreshold = 15;  // mm/s, strictly below: not rising
    static constexpr float kStartupGuard = 1.0f;    // s: no top before this

  private:
    void Top(double Position);
    void Publish(std::int32_t k);

    AcquisitionState& state_;
    const TestParameters& test_;
    AnalysisDisplay* display_;
    const TextLocale& locale_;
    ConcentricTrace* trace_;
    // Highest and lowest speeds since the last top; they live as long as the analysis.
    float MaxSpeedSoFar_ = 0;
    float MinSpeedSoFar_ = 0;
};

// Inline: it runs for every sample, thousands of times a second.
// The arithmetic below keeps the precision of the data model on purpose: figures are
// singles, positions arrive as doubles, and a single minus a double is worked out in double
// and stored back as a single. Times are differences of doubles, so a duration is as exact
// after hours as in the first minute.
inline void RepetitionAnalysis::Elabora_dati(double Position, float Speed) {
    AcquisitionState& s = state_;
    const double p = Position;
    const float v = Speed;
    const double T = s.ElapsedTime;
    if (trace_)
        trace_->Feed(s.PhaseState[0] == 0, T, p);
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

        // Phase with hysteresis: 0 rising, 1 not rising; 15 to 20 mm/s keeps the state.
        if (v > kRisingThreshold)
            s.PhaseState[0] = 0;
        if (v < kFallingThreshold)
            s.PhaseState[0] = 1;

        if (s.PhaseState[0] != s.PhaseState[1]) {
            if (s.PhaseState[0] == 0 || T <= kStartupGuard) {
                // Bottom: the eccentric phase ends, the concentric one begins.
                s.UpStartPos = static_cast<float>(p);
                s.UpStartTime = T;
                R.BottomPos = s.UpStartPos;
                R.EccDuration = static_cast<float>(T - s.RepStartTime);
                R.EccShift = s.UpStartPos - s.RepStartPos;
                if (R.EccDuration > 0)
                    R.EccAvgSpeed = R.EccShift / R.EccDuration;
            } else {
                Top(p);  // may grow Repetitions: R is not used past this point
            }
        }
    }
    s.PhaseState[1] = s.PhaseState[0];
}

}  // namespace tavrix
