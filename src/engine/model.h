#pragma once

// The acquisition data model: what one acquisition holds, the board's scales and the
// parameters of the current test. Plain objects owned by the caller; nothing here is global.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sample_store.h"

namespace tavrix {

// One recorded sample. Four singles, 16 bytes, in this order.
struct SampleRecord {
    float Position = 0;  // mm
    float Dt = 0;        // signed period of the sample, s
    float Time = 0;      // ElapsedTime after this sample was counted, s
    float Speed = 0;     // mm/s
};
static_assert(sizeof(SampleRecord) == 16);

// One repetition: eccentric phase from the opening top down to the bottom, concentric phase
// from the bottom up to the closing top.
struct RepetitionRecord {
    float StartTime = 0;            // s, at the opening top
    float StartPos = 0;             // mm, at the opening top
    float BottomPos = 0;            // mm, where the concentric phase began
    float ConcMaxSpeed = 0;         // mm/s
    float EccMaxSpeed = 0;          // mm/s (most negative)
    float ConcShiftOnMaxSpeed = 0;  // mm, from the bottom
    float EccShiftOnMaxSpeed = 0;   // mm, from the start position down
    float ConcTimeOnMaxSpeed = 0;   // s, from the bottom
    float EccTimeOnMaxSpeed = 0;    // s, from the start
    float ConcAvgSpeed = 0;         // mm/s
    float EccAvgSpeed = 0;          // mm/s (negative)
    float ConcLasting = 0;          // s
    float EccDuration = 0;          // s
    float ConcShift = 0;            // mm
    float EccShift = 0;             // mm (negative)
    std::string Note;               // typed by the user; 8-bit text
};

using SampleStore = ChunkedStore<SampleRecord>;

// The state of the acquisition in progress (or of the last one).
struct AcquisitionState {
    SampleStore Samples;  // recorded samples; Samples.size() is the sample count
    bool MemoOn = false;  // recording switch

    // The repetition the recorded samples begin with: 1, or, for a recording switched on
    // during a set, the repetition then in progress, whose samples from where it opened are
    // recorded too (the samples file says so, and a replay numbers its rows from there).
    std::int32_t FirstRecordedRepetition = 1;

    std::vector<RepetitionRecord> Repetitions = std::vector<RepetitionRecord>(2);
    std::int32_t RepIndex = 0;  // repetition in progress; RepIndex - 1 is the last listed

    // s. A double: a single adds a 1 ms period wrongly by 2 % after nine minutes and stops
    // counting a fast board's periods after about an hour.
    double ElapsedTime = 0;
    std::int16_t PhaseState[2] = {1, 0};  // [0] after this sample, [1] after the previous
    float RepStartPos = 0;                // mm
    float UpStartPos = 0;                 // mm
    // ElapsedTime at the top that opened the repetition in progress and at the bottom where
    // its concentric phase began. The records keep them as singles, too coarse after an hour
    // for the durations worked out from them.
    double RepStartTime = 0;  // s
    double UpStartTime = 0;   // s

    bool LivePlot = false;        // blocks may be charted live
    bool Acquiring = false;       // the transports hand blocks on only while set
    bool SerialStreamOn = false;  // received serial bytes are sample records

    std::int32_t SampleCount() const { return static_cast<std::int32_t>(Samples.size()); }

    // Empties the recorded samples and restarts the repetition state. Element 0 of
    // Repetitions is cleared too, so nothing of an earlier acquisition shows up in the next.
    void ResetAcquisitionData();

    // The recording switch. Turning it on starts a new recording: the samples of an earlier
    // one are dropped and the count restarts at 0, so no row of zeros can reach a file.
    void SetRecording(bool on) {
        if (on) {
            Samples.clear();
            FirstRecordedRepetition = 1;
        }
        MemoOn = on;
    }

    // What a start does to the data after the board has answered: a reset, the flags, and
    // the clock and the phase detector put back to their initial state.
    void BeginAcquisition();
};

// The link to the board: none yet, a serial port, or the USB HID board.
enum class LinkKind { None, Serial, Hid };

// The link to the board: which link is in use and the scales of the connected board.
struct LinkState {
    float PositionScale = 1.288f;  // mm per position count
    float PeriodScale = 0.0002f;   // ms per period tick
    LinkKind Kind = LinkKind::None;

    bool SerialLink() const { return Kind == LinkKind::Serial; }
    bool HidLink() const { return Kind == LinkKind::Hid; }
};

// The parameters of the current test, set when a set-up is confirmed.
struct TestParameters {
    std::string TeamName;
    std::string AthleteName;
    float LoadKg = 0;
    std::string ExerciseId;
    float Vmax = 0;           // mm/s
    float UpperLimitPct = 0;  // % of Vmax
    float LowerLimitPct = 0;  // % of Vmax
    float MinShiftMm = 0;     // mm
    // The athlete's body mass and the share of it that moves with the bar in the exercise
    // (a squat moves the whole body, a bench press none of it): powers are worked out for
    // LoadKg + BodySharePct / 100 * BodyMassKg.
    float BodyMassKg = 0;
    float BodySharePct = 0;

    // Velocity loss (%) at which the set should end; 0 for none.
    float VelocityLossCutoffPct = 20;
};

}  // namespace tavrix
