/*
 * Wires the acquisition state, the repetition analysis and the block processor into one session
 * object. The session owns the state, and the analysis and processor work on that same state. Live
 * blocks go through TakeBlock to the processor. Replays go through the same processor and
 * analysis, either by capture pieces or by sample rows, each between a Begin and an End call.
 * Listeners are told when a run starts and stops and before recorded samples change.
 */
#include "engine/acquisition_session.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tavrix {

namespace {

// Where the analysis publishes until the session is shown on a display.
class NoDisplay : public AnalysisDisplay {
  public:
    // Each callback drops what it is given, so analysis before ShowOn has no effect outside the
    // session.
    void RepetitionFinished(const FinishedRepetition&) override {}
    void TimeGraphCleared() override {}
    void CursorsMoved(float, float) override {}
};

AnalysisDisplay& Nowhere() {
    // One instance, built on first use and shared by every session constructed without a display.
    static NoDisplay nowhere;
    return nowhere;
}

}  // namespace

AcquisitionSession::AcquisitionSession(const LinkState& link, const TestParameters& test,
                                       const TextLocale& locale)
    : AcquisitionSession(link, test, locale, Nowhere()) {}

AcquisitionSession::AcquisitionSession(const LinkState& link, const TestParameters& test,
                                       const TextLocale& locale, AnalysisDisplay& display)
    : link_(&link),
      locale_(locale),
      analysis_(state_, test, display, locale),
      processor_(state_, link, analysis_) {}

void AcquisitionSession::ShowOn(AnalysisDisplay& display) {
    analysis_.ShowOn(display);
}

void AcquisitionSession::RestartClock() {
    state_.LivePlot = true;
    state_.ElapsedTime = 0;
    state_.PhaseState[0] = 1;
    state_.PhaseState[1] = 0;
    analysis_.Restart();
}

void AcquisitionSession::Begin() {
    Reset();
    // Reset runs before Acquiring is set, so the first block taken sees empty data.
    state_.Acquiring = true;
    RestartClock();
    if (runListener_)
        runListener_->AcquisitionBegan();
}

void AcquisitionSession::Stop() {
    const bool wasAcquiring = state_.Acquiring;
    state_.Acquiring = false;
    analysis_.Finish();
    // A second Stop still finishes the analysis but does not tell the listener again.
    if (wasAcquiring && runListener_)
        runListener_->AcquisitionStopped();
}

void AcquisitionSession::Reset() {
    state_.ResetAcquisitionData();
}

void AcquisitionSession::SetRecording(bool on) {
    // Told when switching on, which empties the samples, or when switching off during an
    // acquisition, which stops their growth.
    if (samplesListener_ && (on || state_.Acquiring))
        samplesListener_->SamplesLeaving();
    state_.SetRecording(on);
    if (!on || !state_.Acquiring)
        return;
    const std::int32_t first = analysis_.KeptFirstRepetition();
    if (first < 1)
        return;  // the set has not begun: the recording begins with it
    // The samples the analysis kept since the repetition in progress opened become the recording's
    // first rows.
    for (const SampleRecord& sample : analysis_.KeptSamples())
        state_.Samples.push_back(sample);
    state_.FirstRecordedRepetition = first;
}

std::span<const ChartPoint> AcquisitionSession::TakeBlock(const SampleBlock& block,
                                                          std::size_t backlogBytes,
                                                          bool timeGraphVisible) {
    return processor_.ProcessBlock(block, backlogBytes, timeGraphVisible);
}

void AcquisitionSession::SetNote(std::int32_t k, std::string note) {
    // Negative or past-the-end k is ignored, including k equal to the size.
    if (k < 0 || static_cast<std::size_t>(k) >= state_.Repetitions.size())
        return;
    state_.Repetitions[static_cast<std::size_t>(k)].Note = std::move(note);
}

ReplayOutcome AcquisitionSession::ReplayCapture(std::istream& in, LinkKind kind,
                                                const ChartCallback& onChart,
                                                const BlockCallback& onBlock) {
    Reset();
    RestartClock();
    // The file's kind decides how its records are read, the board's scales how they measure.
    LinkState replayLink = *link_;
    replayLink.Kind = kind;
    processor_.UseLink(replayLink);
    const ReplayOutcome outcome =
        tavrix::ReplayCapture(in, kind, replayLink, processor_, onChart, onBlock);
    analysis_.Finish();
    // Later live blocks are read with the board's link again.
    processor_.UseLink(*link_);
    return outcome;
}

void AcquisitionSession::BeginCaptureReplay(LinkKind kind) {
    Reset();
    RestartClock();
    // Held in a member because each piece arrives in a later call.
    captureLink_ = *link_;
    captureLink_.Kind = kind;
    processor_.UseLink(captureLink_);
}

ReplayOutcome AcquisitionSession::ReplayCapturePiece(std::istream& in, const ChartCallback& onChart,
                                                     const BlockCallback& onBlock) {
    return tavrix::ReplayCapture(in, captureLink_.Kind, captureLink_, processor_, onChart, onBlock);
}

void AcquisitionSession::EndCaptureReplay() {
    processor_.UseLink(*link_);
    EndReplay();
}

void AcquisitionSession::BeginSamplesReplay(std::int32_t firstRepetition,
                                            std::vector<RepetitionRecord> earlier) {
    Reset();
    analysis_.Restart();
    analysis_.FollowClock();
    state_.LivePlot = true;
    replayStarted_ = false;
    // Values below 1 are treated as 1.
    replayFirst_ = std::max<std::int32_t>(firstRepetition, 1);
    state_.FirstRecordedRepetition = replayFirst_;
    if (replayFirst_ > 1) {
        // Example firstRepetition 3: earlier is cut or padded to 2 records. Repetitions keeps
        // element 0 and gains them as 1 and 2.
        earlier.resize(static_cast<std::size_t>(replayFirst_) - 1);
        state_.Repetitions.resize(1);
        state_.Repetitions.insert(state_.Repetitions.end(),
                                  std::make_move_iterator(earlier.begin()),
                                  std::make_move_iterator(earlier.end()));
    }
}

void AcquisitionSession::ReplaySample(const SampleRecord& row) {
    if (!replayStarted_) {
        replayStarted_ = true;
        // On the first row only; later rows skip this block.
        state_.PhaseState[0] = state_.PhaseState[1] = 1;
        if (replayFirst_ > 1) {
            // Where the repetition opened: a top the file begins at, not a movement.
            state_.ElapsedTime = row.Time;
            state_.Samples.push_back(row);
            // The first row opens the recording's first repetition instead of being analysed as
            // movement.
            analysis_.OpenRecordingAt(replayFirst_, row.Position);
            return;
        }
    }
    state_.ElapsedTime = row.Time;
    state_.Samples.push_back(row);
    analysis_.ProcessSample(row.Position, row.Speed);
}

void AcquisitionSession::EndReplay() {
    analysis_.Finish();
    state_.LivePlot = false;
}

void AcquisitionSession::LoadRepetitions(std::vector<RepetitionRecord> repetitions) {
    state_.Repetitions = std::move(repetitions);
    // At least two elements: an empty list becomes two default records with RepIndex 1. Five
    // records give RepIndex 4.
    state_.Repetitions.resize(std::max<std::size_t>(state_.Repetitions.size(), 2));
    state_.RepIndex = static_cast<std::int32_t>(state_.Repetitions.size()) - 1;
}

}  // namespace tavrix
