#pragma once

// Reads a set file back: the figures of each repetition as the program wrote them, so a set
// brought back shows the same figures the panel showed live, to the last digit. Columns are
// found by their header names: columns added after the first ones never matter, and their
// order neither.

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
// the best mean velocity so far. The band colour is not in the file and stays the default.
// Nothing when the text is not a set file or a repetition line is damaged.
std::optional<std::vector<SetRow>> ParseSetFile(std::string_view text);
// The same from a file on disk (at most a few megabytes are read: a set file is small).
std::optional<std::vector<SetRow>> ReadSetFile(const std::string& path);

}  // namespace tavrix
