#pragma once

// Reads a set file back, columns found by their header names, so columns added after the first
// ones, in any order, change nothing. Numbers may have a decimal point or a decimal comma (the
// writer's locale); fields are split as the set file writes them (a quoted field may hold ";").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/insight.h"

namespace tavrix {

// A set file opens with its header, "Rep;MeanVelocity;" first.
bool LooksLikeSetFile(std::string_view start);

// The repetition lines of a set file's text (the "Set" line and anything else not numbered
// left out): number, figures, velocity loss, cut-off and the first repetition that reached it,
// the best mean velocity so far, so a set brought back shows the figures the panel showed live.
// The band colour is not in the file and stays the default. Nothing when the text is not a set
// file or a repetition line is damaged.
std::optional<std::vector<SetRow>> ParseSetFile(std::string_view text);
// The same from a file on disk (at most a few megabytes are read: a set file is small).
std::optional<std::vector<SetRow>> ReadSetFile(const std::string& path);

// The figures of the whole set as the set file holds them: the numbers the set panel showed at
// the stop, to the digit, where a summary worked out again from the repetitions file's rounded
// mm/s would differ in the last place.
struct SetFileFigures {
    int repetitions = 0;          // the repetition lines
    double bestVelocity = 0;      // m/s, the highest MeanVelocity of a repetition line
    double meanVelocity = 0;      // m/s, the set line's MeanVelocity
    double lastVelocityLoss = 0;  // %, the set line's VelocityLoss
};

// Nothing when the file cannot be read, lacks the Rep, MeanVelocity or VelocityLoss column,
// has no set line, or a figure there is not a number. A repetition marked Valid 0 does not
// count for the best.
std::optional<SetFileFigures> ReadSetFileFigures(const std::string& path);

}  // namespace tavrix
