#pragma once

// What the set's repetitions do in the program: the panel shows each one, the first that
// reaches the cut-off sounds the alarm and is marked on the repetition graph, and with the
// tones on every other repetition sounds its band. A reopened recording fills the panel and
// the mark the same way, silently.

#include <functional>
#include <utility>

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
    void SetRevised(const SetTracker& set) override;

    // Told of the set each time it changes: the values list greys what does not count.
    void SetOnChange(std::function<void(const SetTracker&)> onChange) {
        onChange_ = std::move(onChange);
    }

  private:
    const TestParameters& test_;
    SetPanel& panel_;
    CutOffMarker& marker_;
    ToneOutput& tones_;
    bool tonesOn_ = false;
    bool quiet_ = false;
    std::function<void(const SetTracker&)> onChange_;
    // The numbers already sounded: a lift shown again after a stall sounds once.
    std::int32_t lastSounded_ = 0;
    bool cutOffMarked_ = false;
};

}  // namespace tavrix
