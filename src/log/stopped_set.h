#pragma once

// What the stop hands the training log: a copy of the set taken at the stop, in plain values,
// so the log never reads the live session, the values list or the set panel afterwards.

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/insight.h"
#include "engine/model.h"
#include "log/logged_set.h"

namespace tavrix {

struct SetAtStop {
    std::string station;
    TestParameters test;
    std::string notes;                          // the set-up's notes
    std::vector<ValueRow> rows;                 // the values list
    std::vector<RepetitionRecord> repetitions;  // for the notes typed in the list
    std::vector<SetRow> figures;                // the set panel's figures, one a repetition
    TextLocale locale;                          // of the values list's texts
    DateTime started, ended;
    bool recorded = false;
    std::string repetitionsFile;  // written at this stop, when recording
    // What the set panel carries when it does; empty otherwise. (The athlete's body mass,
    // when known, is the test's.)
    std::optional<double> rpe;
    std::optional<int> rir;
    std::optional<std::string> setType, tags;
};

// The set as the log keeps it, with a new id. The values are those the repetitions file holds
// (the list's texts, two decimals), so a set logged at the stop and its file read back agree.
LoggedSet LoggedSetOf(const SetAtStop& stopped, const std::string& setId);

}  // namespace tavrix
