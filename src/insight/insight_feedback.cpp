#include "insight/insight_feedback.h"

#include <algorithm>

#include "insight/cut_off_marker.h"
#include "insight/set_panel.h"
#include "insight/tones.h"

namespace tavrix {

void InsightFeedback::Reset() {
    panel_.Clear();
    marker_.Hide();
    lastSounded_ = 0;
    cutOffMarked_ = false;
    if (onChange_)
        onChange_(SetTracker{});
}

void InsightFeedback::RepetitionAdded(const SetRow& row, const SetTracker& set) {
    panel_.ShowRepetition(row, set, test_.VelocityLossCutoffPct);
    if (onChange_)
        onChange_(set);
    const bool again = row.number <= lastSounded_;
    lastSounded_ = std::max(lastSounded_, row.number);
    if (row.firstCutOff) {
        // The repetition graph puts repetition k at x = k, as the values list numbers it.
        marker_.Show(row.number);
        const bool sound = !cutOffMarked_;
        cutOffMarked_ = true;
        if (!quiet_ && sound)
            tones_.Play(Tone::CutOff);
        return;
    }
    if (!tonesOn_ || quiet_ || again || !row.valid)
        return;
    if (row.colour == kAboveBand)
        tones_.Play(Tone::AboveBand);
    else if (row.colour == kInBand)
        tones_.Play(Tone::InBand);
    else
        tones_.Play(Tone::BelowBand);
}

void InsightFeedback::SetRevised(const SetTracker& set) {
    panel_.ShowSet(set, test_.VelocityLossCutoffPct);
    if (onChange_)
        onChange_(set);
    // The cut-off mark follows the repetition that reaches it now; a choice by hand sounds
    // nothing.
    marker_.Hide();
    cutOffMarked_ = false;
    for (const SetRow& r : set.Rows()) {
        if (r.firstCutOff) {
            marker_.Show(r.number - 1);
            cutOffMarked_ = true;
        }
    }
}

}  // namespace tavrix
