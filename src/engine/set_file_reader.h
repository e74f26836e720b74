#pragma once

// Reading back the figures a set's "_set.csv" file holds: the numbers the set panel showed at
// the stop, to the digit, where a summary worked out again from the repetitions file's rounded
// mm/s would differ in the last place. Columns are taken by their header names, so columns
// added after the notes, in any order, change nothing.

#include <optional>
#include <string>

namespace tavrix {

struct SetFileFigures {
    int repetitions = 0;          // the repetition lines
    double bestVelocity = 0;      // m/s, the highest MeanVelocity of a repetition line
    double meanVelocity = 0;      // m/s, the set line's MeanVelocity
    double lastVelocityLoss = 0;  // %, the set line's VelocityLoss
};

// Nothing when the file cannot be read, lacks the Rep, MeanVelocity or VelocityLoss column,
// has no set line, or a figure there is not a number. Numbers may have a decimal point or a
// decimal comma (the writer's locale); a repetition marked Valid 0 does not count for the best.
std::optional<SetFileFigures> ReadSetFileFigures(const std::string& path);

}  // namespace tavrix
