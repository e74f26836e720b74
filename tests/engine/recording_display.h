#pragma once

// Collects what the analysis publishes, as the graph window would show it.

#include <utility>
#include <vector>

#include "engine/analysis.h"

namespace tavrix::test {

class RecordingDisplay : public AnalysisDisplay {
  public:
    void RepetitionFinished(const FinishedRepetition& r) override { finished.push_back(r); }
    void TimeGraphCleared() override { ++clears; }
    void CursorsMoved(float c1, float c2) override { cursors.emplace_back(c1, c2); }

    std::vector<FinishedRepetition> finished;
    int clears = 0;
    std::vector<std::pair<float, float>> cursors;
};

}  // namespace tavrix::test
