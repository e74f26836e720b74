#pragma once

// One acquisition session: the acquisition state, block processing and the repetition
// analysis, wired once. It is the only way to begin, stop, reset, record, take a block and
// replay a recording, and the only writer of the state: the live path of both links, the
// recording opener, the command-line tools, the tests and the benchmarks all drive it, so
// what a test starts is what the program starts.
//
// Plain C++; the displays are reached through AnalysisDisplay.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/block_processor.h"
#include "engine/capture_replay.h"
#include "engine/model.h"
#include "engine/text_format.h"

namespace tavrix {

// Told when an acquisition begins (the board streams) and when it stops, whichever way it
// stops: the stop button, a zero, a lost link, closing the program.
class AcquisitionRunListener {
  public:
    virtual ~AcquisitionRunListener() = default;
    virtual void AcquisitionBegan() = 0;
    virtual void AcquisitionStopped() = 0;
};

// Told before the recorded samples change under whoever reads them: a new recording empties
// them, and one switched off during a set stops them growing.
class RecordedSamplesListener {
  public:
    virtual ~RecordedSamplesListener() = default;
    virtual void SamplesLeaving() = 0;
};

class AcquisitionSession {
  public:
    // link gives the board's scales and the link in use; test and locale are those of the
    // program. All must outlive the session. Until ShowOn, what the analysis finds goes
    // nowhere.
    AcquisitionSession(const LinkState& link, const TestParameters& test, const TextLocale& locale);
    AcquisitionSession(const LinkState& link, const TestParameters& test, const TextLocale& locale,
                       AnalysisDisplay& display);
    AcquisitionSession(const AcquisitionSession&) = delete;
    AcquisitionSession& operator=(const AcquisitionSession&) = delete;

    // Where finished repetitions, cursor moves and time-graph clears go from now on, and
    // where the samples of each lift are traced.
    void ShowOn(AnalysisDisplay& display);
    // Who is told of the acquisition's starts and stops; null for nobody.
    void SetRunListener(AcquisitionRunListener* listener) { runListener_ = listener; }
    // Who is told before the recorded samples are emptied or stop growing; null for nobody.
    void SetSamplesListener(RecordedSamplesListener* listener) { samplesListener_ = listener; }

    // --- What the session holds (read-only) ---------------------------------------------------
    const AcquisitionState& State() const { return state_; }
    const SampleStore& Samples() const { return state_.Samples; }
    const std::vector<RepetitionRecord>& Repetitions() const { return state_.Repetitions; }
    std::int32_t SampleCount() const { return state_.SampleCount(); }
    bool Acquiring() const { return state_.Acquiring; }
    bool Recording() const { return state_.MemoOn; }
    bool SerialStreamOn() const { return state_.SerialStreamOn; }
    bool LivePlot() const { return state_.LivePlot; }
    const LinkState& Link() const { return *link_; }
    // The locale the analysis writes the values list's texts in.
    const TextLocale& Locale() const { return locale_; }

    // --- The acquisition ----------------------------------------------------------------------
    // What a start does once the board streams: the data reset, the clock and the phase
    // detector at their initial state, blocks taken and charted from now on.
    void Begin();
    // Blocks are no longer taken; what was received stays. A lift still rising counts,
    // closed at its last record.
    void Stop();
    // Empties the recorded samples and restarts the repetition state. Element 0 of the
    // repetitions is cleared too, so nothing of an earlier acquisition shows up in the next.
    void Reset();
    // The recording switch. Turning it on starts a new recording: the samples of an earlier
    // one are dropped and the count restarts at 0, so no row of zeros can reach a file.
    // Switched on during a set, the recording begins where the repetition in progress opened
    // (State().FirstRecordedRepetition says which), so its row comes back whole from the file.
    // The samples listener is told first when the samples are emptied (on) or stop growing
    // (off during an acquisition).
    void SetRecording(bool on);
    // Whether received serial bytes are sample records; off while a reply is awaited.
    void SetSerialStream(bool on) { state_.SerialStreamOn = on; }

    // One decoded block. backlogBytes is what still waits on the link after it; the points
    // to chart come back, empty when the block is not charted, valid until the next call.
    std::span<const ChartPoint> TakeBlock(const SampleBlock& block, std::size_t backlogBytes,
                                          bool timeGraphVisible);

    // The note the user typed for repetition k (its list row is k - 1); ignored for a
    // repetition that does not exist.
    void SetNote(std::int32_t k, std::string note);

    // --- Recordings brought back --------------------------------------------------------------
    // A raw capture, in the blocks its link delivers, measured with the board's scales as
    // the file's link kind takes them. The data are reset first.
    ReplayOutcome ReplayCapture(std::istream& in, LinkKind kind, const ChartCallback& onChart = {},
                                const BlockCallback& onBlock = {});
    // The same a piece at a time, so the caller can do other work between pieces: Begin
    // resets the data, each piece is whole blocks of the link (the last piece ends the
    // capture, a truncated record included), End puts the board's own link back and ends the
    // replay.
    void BeginCaptureReplay(LinkKind kind);
    ReplayOutcome ReplayCapturePiece(std::istream& in, const ChartCallback& onChart = {},
                                     const BlockCallback& onBlock = {});
    void EndCaptureReplay();
    // A samples file, row by row. Begin resets the data; the file starts at the set's first
    // movement, where the clock restarted, so its first row opens repetition 1 there. A file
    // recorded from repetition `firstRepetition` on starts where that repetition opened: its
    // first row opens it, and `earlier` (those before, as listed live, as many as known) stand
    // as repetitions 1 to firstRepetition - 1.
    void BeginSamplesReplay(std::int32_t firstRepetition = 1,
                            std::vector<RepetitionRecord> earlier = {});
    void ReplaySample(const SampleRecord& row);
    // Ends a replay: a lift still rising at the file's end counts; nothing is charted until
    // the next start.
    void EndReplay();
    // Repetitions brought back from a file, laid out as after the last listed repetition of
    // a live set: element 0 the movement before the first, the last one in progress (at
    // least those two).
    void LoadRepetitions(std::vector<RepetitionRecord> repetitions);

  private:
    void RestartClock();

    LinkState captureLink_;  // the board's scales with a capture's link kind

    const LinkState* link_;
    const TextLocale& locale_;
    AcquisitionState state_;
    RepetitionAnalysis analysis_;
    BlockProcessor processor_;
    bool replayStarted_ = false;
    std::int32_t replayFirst_ = 1;  // the repetition a samples file's first row opens
    AcquisitionRunListener* runListener_ = nullptr;
    RecordedSamplesListener* samplesListener_ = nullptr;
};

}  // namespace tavrix
