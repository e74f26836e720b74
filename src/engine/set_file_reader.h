#pragma once

// Reads a set file back, columns found by their header names, so columns added after the first
// ones, in any order, change nothing and a file written before a column existed reads without
// it. Numbers may have a decimal point or a decimal comma (the writer's locale); fields are split
// as the set file writes them (a quoted field may hold ";").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/insight.h"

namespace tavrix {

// A set file opens with its header, "Rep;MeanVelocity;" first.
bool LooksLikeSetFile(std::string_view start);

struct SetFile {
    // The repetition lines: number, figures, velocity loss, cut-off and the first repetition
    // that reached it, validity (the rule's and the coach's), and the best valid mean velocity
    // so far, so a set brought back shows what the panel showed live. The band colour is not in
    // the file and stays the default.
    std::vector<SetRow> rows;
    // The file has the rest-to-rest figures and each repetition's validity (written since they
    // exist); an older file has the first eight columns only.
    bool hasRestToRest = false;
    // The set line: the numbers the panel showed at the stop, to the digit, where a summary
    // worked out again from rounded figures would differ in the last place.
    bool hasSetLine = false;
    double setMeanVelocity = 0;  // m/s, of the valid repetitions
    double setVelocityLoss = 0;  // %, of the last valid repetition
    std::string notes;           // the set-up's notes

    // The repetitions that count.
    std::size_t ValidCount() const;
    // m/s, the highest mean velocity of a valid repetition (0 with none).
    double BestValidVelocity() const;
};

// Nothing when the text is not a set file: the Rep, MeanVelocity, MeanPropulsiveVelocity,
// PeakVelocity, MeanPower, PeakPower, VelocityLoss or CutOff column missing, or a repetition
// line or the set line whose figures there are not numbers.
std::optional<SetFile> ParseSetFile(std::string_view text);
// The same from a file on disk (at most a few megabytes are read: a set file is small).
std::optional<SetFile> ReadSetFile(const std::string& path);

}  // namespace tavrix
