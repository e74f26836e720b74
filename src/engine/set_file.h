#pragma once

// The set file, written beside the repetitions file with "_set" before its ".csv": the
// training figures of each repetition under the header of the insight table plus "Notes",
// then one line for the whole set. The set line fills the same columns for the set: "Set",
// the mean of the mean and of the propulsive velocities, the highest peak velocity, the mean
// of the mean powers, the highest peak power, the velocity loss at the end of the set, 1 when
// the cut-off was reached; then the notes of the set-up. 8-bit text, CR LF, ";" between
// fields, numbers with the locale's decimal separator.

#include <ostream>
#include <string>

#include "engine/insight.h"
#include "engine/text_format.h"

namespace tavrix {

void WriteSetCsv(std::ostream& out, const SetTracker& set, const std::string& notes,
                 const TextLocale& locale);

// The same into a file, atomically; false with the reason when it cannot be written.
bool SaveSetCsv(const std::string& path, const SetTracker& set, const std::string& notes,
                const TextLocale& locale, std::string* error);

// "name.csv" gives "name_set.csv"; a name without ".csv" gets "_set.csv" appended.
std::string SetFilePathFor(const std::string& repetitionsPath);

}  // namespace tavrix
