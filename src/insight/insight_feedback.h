#pragma once

// What the set's repetitions do in the program: the panel shows each one, the first that
// reaches the cut-off sounds the alarm and is marked on the repetition graph, and with the
// tones on every other repetition sounds its band. A reopened recording fills the panel and
// the mark the same way, silently.

#include "engine/insight.h"

namespace tavrix {

class SetPanel;
class CutOffMarker;
class ToneOutput;

class InsightFeedback : public InsightListener {
  public:
    InsightFeedback(const TestParameters& test, SetPanel& panel, CutOffMarker& marker,
                    ToneOutput& tones)
        : test_(test), panel_(panel), marker_(marker), tones_(tones) {}

    // A tone per repetition; off until switched on.
    void SetTonesOn(bool on) { tonesOn_ = on; }
    bool TonesOn() const { return tonesOn_; }
    // While a recording is replayed nothing sounds.
    void SetQuiet(bool quiet) { quiet_ = quiet; }

    // The displays were reset: the panel and the mark go with the set they showed.
    void Reset();

    void SetStarted() override { Reset(); }
    void RepetitionAdded(const SetRow& row, const SetTracker& set) override;

  private:
    const TestParameters& test_;
    SetPanel& panel_;
    CutOffMarker& marker_;
    ToneOutput& tones_;
    bool tonesOn_ = false;
    bool quiet_ = false;
};

}  // namespace tavrix
