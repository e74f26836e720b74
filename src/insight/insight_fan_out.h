#pragma once

// The set's repetitions told to more than one listener, in the order they were added: the
// program's own feedback first, then whoever else follows the set (the live pages).

#include <vector>

#include "engine/insight.h"

namespace tavrix {

class InsightFanOut : public InsightListener {
  public:
    void Add(InsightListener& listener) { listeners_.push_back(&listener); }

    void SetStarted() override {
        for (InsightListener* l : listeners_)
            l->SetStarted();
    }
    void RepetitionAdded(const SetRow& row, const SetTracker& set) override {
        for (InsightListener* l : listeners_)
            l->RepetitionAdded(row, set);
    }
    void SetRevised(const SetTracker& set) override {
        for (InsightListener* l : listeners_)
            l->SetRevised(set);
    }

  private:
    std::vector<InsightListener*> listeners_;
};

}  // namespace tavrix
