#pragma once

// The set file, written beside the repetitions file with "_set" before its ".csv": the
// training figures of each repetition, then one line for the whole set, under kSetHeader.
// A repetition's line: the figures of the insight table, an empty "Notes", then whether it is
// valid, the coach's choice ("ValidByHand": 1 included, 0 excluded, empty for none) and the
// mass the powers were worked out for. The set line fills the same columns for the set's
// valid repetitions: "Set", the mean of the mean and of the propulsive velocities, the
// highest peak velocity, the mean of the mean powers, the highest peak power, the velocity
// loss of the last valid repetition, 1 when the cut-off was reached, the notes of the set-up,
// the means of the durations, ranges and eccentric speeds, and the mass. 8-bit text, CR LF,
// ";" between fields, numbers with the locale's decimal separator. Readers take the columns
// by their names (engine/set_file_reader.h): the order of the columns after "Notes" may grow.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/insight.h"
#include "engine/text_format.h"

namespace tavrix {

inline constexpr const char* kSetHeader =
    "Rep;MeanVelocity;MeanPropulsiveVelocity;PeakVelocity;MeanPower;PeakPower;VelocityLoss;"
    "CutOff;Notes;ConcentricDuration;RangeOfMotion;EccentricDuration;EccentricMeanVelocity;"
    "Valid;ValidByHand;MassKg";

void WriteSetCsv(std::ostream& out, const SetTracker& set, const std::string& notes,
                 const TextLocale& locale);

// The same into a file, atomically; false with the reason when it cannot be written.
bool SaveSetCsv(const std::string& path, const SetTracker& set, const std::string& notes,
                const TextLocale& locale, std::string* error);

// "name.csv" gives "name_set.csv"; a name without ".csv" gets "_set.csv" appended.
std::string SetFilePathFor(const std::string& repetitionsPath);

}  // namespace tavrix
