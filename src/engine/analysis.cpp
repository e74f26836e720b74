#include "engine/analysis.h"

namespace tavrix {

BandColour BandColourOf(float concAvgSpeed, const TestParameters& test) {
    const float upper = test.UpperLimitPct / 100.0f * test.Vmax;
    const float lower = test.LowerLimitPct / 100.0f * test.Vmax;
    if (concAvgSpeed > upper)
        return kAboveBand;
    if (concAvgSpeed >= lower)
        return kInBand;
    return kBelowBand;
}

FinishedRepetition FinishedRepetitionOf(std::int32_t number, const RepetitionRecord& rep,
                                        const TestParameters& test, const TextLocale& locale) {
    FinishedRepetition f;
    f.number = number;
    f.columns = ValueRowOf(number, rep, locale);
    f.concAvgSpeed = rep.ConcAvgSpeed;
    f.colour = BandColourOf(rep.ConcAvgSpeed, test);
    f.repetitionGraph = {rep.ConcLasting, rep.ConcAvgSpeed, 0.0f};
    return f;
}

ValueRow ValueRowOf(std::int32_t number, const RepetitionRecord& rep, const TextLocale& locale) {
    auto whole = [&](float v) { return FormatFixed(v, 0, locale); };
    auto hundredths = [&](float v) { return FormatFixed(v, 2, locale); };
    return {
        std::to_string(number),
        hundredths(rep.StartTime),
        hundredths(rep.ConcLasting),
        whole(rep.ConcShift),
        whole(rep.ConcAvgSpeed),
        whole(rep.ConcMaxSpeed),
        hundredths(rep.ConcTimeOnMaxSpeed),
        whole(rep.ConcShiftOnMaxSpeed),
        hundredths(rep.EccDuration),
        whole(rep.EccShift),
        whole(rep.EccAvgSpeed),
        whole(rep.EccMaxSpeed),
        hundredths(rep.EccTimeOnMaxSpeed),
        whole(rep.EccShiftOnMaxSpeed),
        rep.Note,
    };
}

void RepetitionAnalysis::Restart() {
    MaxSpeedSoFar_ = MinSpeedSoFar_ = 0;
    stage_ = Stage::Waiting;
    clockStarted_ = false;
    followClock_ = false;
    havePosition_ = false;
    lastTime_ = 0;
    liftShown_ = false;
    liftNumber_ = 0;
    trace_.Clear();
    kept_.clear();
    keptComplete_ = true;
}

void RepetitionAnalysis::KeepSample(const SampleRecord& sample) {
    if (kept_.size() < MovementTrace::kCapacity) {
        kept_.push_back(sample);
        return;
    }
    // Hours without a descent: start again, and wait for the next top to be whole.
    kept_.clear();
    kept_.push_back(sample);
    keptComplete_ = false;
    ++keptGeneration_;
}

std::int32_t RepetitionAnalysis::KeptFirstRepetition() const {
    if (!clockStarted_ || followClock_ || !keptComplete_ || kept_.empty())
        return 0;
    return stage_ == Stage::AtTop ? liftNumber_ : state_.RepIndex;
}

void RepetitionAnalysis::OpenRecordingAt(std::int32_t k, double Position) {
    AcquisitionState& s = state_;
    clockStarted_ = true;
    havePosition_ = true;
    lastPosition_ = Position;
    trace_.Clear();
    trace_.Feed(s.ElapsedTime, Position);
    s.RepIndex = k;
    s.Repetitions.resize(static_cast<std::size_t>(k) + 1);
    RepetitionRecord& R = s.Repetitions[static_cast<std::size_t>(k)];
    R = RepetitionRecord{};
    R.StartPos = static_cast<float>(Position);
    R.StartTime = static_cast<float>(s.ElapsedTime);
    s.RepStartPos = R.StartPos;
    s.RepStartTime = s.ElapsedTime;
    s.UpStartTime = s.ElapsedTime;
    // As live after the top that opened it: the bar not rising, no peak yet.
    s.PhaseState[0] = s.PhaseState[1] = 1;
    MaxSpeedSoFar_ = MinSpeedSoFar_ = 0;
    stage_ = Stage::Waiting;
    liftShown_ = false;
    liftNumber_ = k;
}

void RepetitionAnalysis::StartClock(double Position) {
    AcquisitionState& s = state_;
    clockStarted_ = true;
    // The bar's last record at rest stays in the trace, at its time on the new clock, for
    // the turn where the first descent begins.
    trace_.Clear();
    const double restTime = lastTime_ - s.ElapsedTime;
    if (havePosition_ && restTime < 0)
        trace_.Feed(followClock_ ? lastTime_ : restTime, Position);
    if (!followClock_) {
        s.ElapsedTime = 0;
        // The set's samples begin with the bar's last record at rest and the sample that
        // moved, both at the new time 0, so a replay of them finds the same first movement.
        if (s.Samples.size() > 0) {
            SampleRecord first = s.Samples[s.Samples.size() - 1];
            first.Time = 0;
            s.Samples.clear();
            if (havePosition_)
                s.Samples.push_back({static_cast<float>(Position), 0, 0, 0});
            s.Samples.push_back(first);
        }
        // The same for the samples kept whether recording or not.
        if (!kept_.empty()) {
            SampleRecord first = kept_.back();
            first.Time = 0;
            kept_.clear();
            if (havePosition_)
                kept_.push_back({static_cast<float>(Position), 0, 0, 0});
            kept_.push_back(first);
            keptComplete_ = true;
        }
        display_->TimeGraphCleared();
    }
    s.RepIndex = 1;
    s.Repetitions.resize(2);
    s.Repetitions[0] = RepetitionRecord{};
    s.Repetitions[1] = RepetitionRecord{};
    s.Repetitions[1].StartPos = static_cast<float>(Position);
    s.Repetitions[1].StartTime = static_cast<float>(s.ElapsedTime);
    s.RepStartPos = s.Repetitions[1].StartPos;
    s.RepStartTime = s.ElapsedTime;
    s.UpStartTime = s.ElapsedTime;
    s.PhaseState[1] = 1;  // a first sample already rising is a bottom
    MaxSpeedSoFar_ = MinSpeedSoFar_ = 0;
    stage_ = Stage::Waiting;
    liftShown_ = false;
    liftNumber_ = 1;
}

void RepetitionAnalysis::Bottom(double Position) {
    AcquisitionState& s = state_;
    const double T = s.ElapsedTime;
    RepetitionRecord& R = s.Repetitions[static_cast<std::size_t>(s.RepIndex)];
    s.UpStartPos = static_cast<float>(Position);
    s.UpStartTime = T;
    R.BottomPos = s.UpStartPos;
    R.EccDuration = static_cast<float>(T - s.RepStartTime);
    R.EccShift = s.UpStartPos - s.RepStartPos;
    if (R.EccDuration > 0)
        R.EccAvgSpeed = R.EccShift / R.EccDuration;
    // The peak of the lift is looked for from its bottom on.
    MaxSpeedSoFar_ = 0;
    R.ConcMaxSpeed = 0;
    R.ConcTimeOnMaxSpeed = 0;
    R.ConcShiftOnMaxSpeed = 0;
    stage_ = Stage::Lifting;
    liftHigh_ = Position;
    liftShown_ = false;
    liftNumber_ = s.RepIndex;
    liftStartTime_ = s.RepStartTime;
    liftBottomTime_ = T;
}

void RepetitionAnalysis::Top(double Position) {
    AcquisitionState& s = state_;
    const double T = s.ElapsedTime;
    stage_ = Stage::AtTop;
    topRecord_ = trace_.Size() == 0 ? 0 : trace_.Size() - 1;

    RepetitionRecord& P = s.Repetitions[static_cast<std::size_t>(liftNumber_)];
    P.ConcShift = static_cast<float>(Position) - P.BottomPos;
    P.ConcLasting = static_cast<float>(T - s.UpStartTime);
    if (P.ConcLasting > 0)
        P.ConcAvgSpeed = P.ConcShift / P.ConcLasting;
    MaxSpeedSoFar_ = 0;
    MinSpeedSoFar_ = 0;
    // Too small a lift: nothing is shown; should the bar go down, the repetition goes on
    // and its next bottom replaces this one.
    if (P.ConcShift <= test_.MinShiftMm)
        return;

    const bool replaces = liftShown_;
    liftShown_ = true;
    topKept_ = kept_.empty() ? 0 : kept_.size() - 1;
    topGeneration_ = keptGeneration_;
    // The following repetition opens here.
    s.RepIndex = liftNumber_ + 1;
    s.RepStartPos = static_cast<float>(Position);
    s.RepStartTime = T;
    s.UpStartTime = T;
    s.Repetitions.resize(static_cast<std::size_t>(s.RepIndex) + 1);
    RepetitionRecord& N = s.Repetitions[static_cast<std::size_t>(s.RepIndex)];
    N = RepetitionRecord{};  // a reused element keeps nothing of what it held
    N.StartPos = s.RepStartPos;
    N.StartTime = static_cast<float>(T);
    const RepetitionRecord& closed = s.Repetitions[static_cast<std::size_t>(liftNumber_)];
    display_->CursorsMoved(N.StartTime, closed.StartTime);
    Publish(liftNumber_, replaces);
}

void RepetitionAnalysis::LiftGoesOn() {
    AcquisitionState& s = state_;
    stage_ = Stage::Lifting;
    const RepetitionRecord& P = s.Repetitions[static_cast<std::size_t>(liftNumber_)];
    // Back to the lift's own repetition, as if the bar had never stopped.
    s.RepIndex = liftNumber_;
    s.RepStartPos = P.StartPos;
    s.RepStartTime = liftStartTime_;
    s.UpStartPos = P.BottomPos;
    s.UpStartTime = liftBottomTime_;
    MaxSpeedSoFar_ = P.ConcMaxSpeed;
    MinSpeedSoFar_ = P.EccMaxSpeed;
}

void RepetitionAnalysis::LiftEnded() {
    stage_ = Stage::Waiting;
    // A lift that counted is final: the next repetition's records begin at its top. A lift
    // too small leaves the repetition going on from where it opened.
    if (liftShown_) {
        // The bar crept on above where it was found still (a slow end under a vibration):
        // the repetition is shown again with the records of its whole top, its row as it was.
        if (TopCrept())
            Publish(liftNumber_, true);
        trace_.DropBefore(topRecord_);
        if (topGeneration_ == keptGeneration_ && topKept_ < kept_.size()) {
            kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(topKept_));
            keptComplete_ = true;
        }
    }
    liftShown_ = false;
}

bool RepetitionAnalysis::TopCrept() const {
    const auto& points = trace_.Points();
    if (topRecord_ >= points.size())
        return false;
    for (std::size_t i = topRecord_ + 1; i < points.size(); ++i)
        if (points[i].position > points[topRecord_].position)
            return true;
    return false;
}

void RepetitionAnalysis::Finish() {
    AcquisitionState& s = state_;
    // A lift found still that crept on to its top before the end: shown again with its whole
    // top, as a descent would have (once, however often the end is told).
    if (stage_ == Stage::AtTop && liftShown_ && trace_.Size() != shownTraceSize_ && TopCrept())
        Publish(liftNumber_, true);
    if (stage_ != Stage::Lifting)
        return;
    // The last record seen closes the lift, as a still record would have.
    s.PhaseState[0] = s.PhaseState[1] = 1;
    Top(lastPosition_);
}

void RepetitionAnalysis::Publish(std::int32_t k, bool replaces) {
    FinishedRepetition f =
        FinishedRepetitionOf(k, state_.Repetitions[static_cast<std::size_t>(k)], test_, locale_);
    f.replacesShown = replaces;
    f.trace = &trace_.Points();
    shownTraceSize_ = trace_.Size();
    display_->RepetitionFinished(f);
}

}  // namespace tavrix
