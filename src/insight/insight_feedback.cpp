#include "insight/insight_feedback.h"

#include "insight/cut_off_marker.h"
#include "insight/set_panel.h"
#include "insight/tones.h"

namespace tavrix {

void InsightFeedback::Reset() {
    panel_.Clear();
    marker_.Hide();
}

void InsightFeedback::RepetitionAdded(const SetRow& row, const SetTracker& set) {
    panel_.ShowRepetition(row, set, test_.VelocityLossCutoffPct);
    if (row.firstCutOff) {
        // The repetition graph puts repetition k at x = k, as the values list numbers it.
        marker_.Show(row.number);
        if (!quiet_)
            tones_.Play(Tone::CutOff);
        return;
    }
    if (!tonesOn_ || quiet_)
        return;
    if (row.colour == kAboveBand)
        tones_.Play(Tone::AboveBand);
    else if (row.colour == kInBand)
        tones_.Play(Tone::InBand);
    else
        tones_.Play(Tone::BelowBand);
}

}  // namespace tavrix
