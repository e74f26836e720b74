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

void RepetitionAnalysis::Top(double Position) {
    AcquisitionState& s = state_;
    double T = s.ElapsedTime;
    // P's times, should this top be dropped and P go on.
    const double previousStart = s.RepStartTime;
    const double previousBottom = s.UpStartTime;

    s.RepIndex += 1;
    s.RepStartPos = static_cast<float>(Position);
    s.Repetitions.resize(static_cast<std::size_t>(s.RepIndex) + 1);
    RepetitionRecord& N = s.Repetitions[static_cast<std::size_t>(s.RepIndex)];
    RepetitionRecord& P = s.Repetitions[static_cast<std::size_t>(s.RepIndex) - 1];
    N = RepetitionRecord{};  // a reused element keeps nothing of what it held
    N.StartPos = s.RepStartPos;

    P.ConcShift = s.RepStartPos - P.BottomPos;

    // The first lift that counts restarts the clock, the recording and the time graph.
    if (P.ConcShift > test_.MinShiftMm && s.RepIndex == 1) {
        s.ElapsedTime = 0;
        T = 0;
        s.Samples.clear();
        display_->TimeGraphCleared();
    }
    N.StartTime = static_cast<float>(T);
    // Until N has a bottom of its own, its concentric times count from its start.
    s.RepStartTime = T;
    s.UpStartTime = T;

    P.ConcLasting = static_cast<float>(T - previousBottom);
    if (P.ConcLasting > 0)
        P.ConcAvgSpeed = P.ConcShift / P.ConcLasting;

    display_->CursorsMoved(N.StartTime, P.StartTime);

    MaxSpeedSoFar_ = 0;
    MinSpeedSoFar_ = 0;

    // Too small a lift: the top is dropped and P goes on as the repetition in progress.
    if (P.ConcShift <= test_.MinShiftMm) {
        if (s.RepIndex >= 1)
            s.RepIndex -= 1;
        s.RepStartTime = previousStart;
        s.UpStartTime = previousBottom;
        return;
    }
    // Element 0 is the movement before the first counted repetition: never listed.
    if (s.RepIndex < 2)
        return;
    Publish(s.RepIndex - 1);
}

void RepetitionAnalysis::Publish(std::int32_t k) {
    const RepetitionRecord& P = state_.Repetitions[static_cast<std::size_t>(k)];
    FinishedRepetition f;
    f.number = k;
    f.columns = ValueRowOf(k, P, locale_);
    f.concAvgSpeed = P.ConcAvgSpeed;
    f.colour = BandColourOf(P.ConcAvgSpeed, test_);
    f.repetitionGraph = {P.ConcLasting, P.ConcAvgSpeed, 0.0f};
    display_->RepetitionFinished(f);
}

}  // namespace tavrix
