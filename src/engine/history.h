#pragma once

// An athlete's history: the sets of the repetitions files in the athlete's folder, each one
// summed up, and the files that could not be taken with the reason why.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/repetitions_reader.h"
#include "engine/set_annotation.h"
#include "engine/text_format.h"

namespace tavrix {

// A set summed up. A plain record, so that any source of sets can fill it.
struct SetSummary {
    std::string path;  // the repetitions file
    DateTime date;
    std::string athlete, exercise;
    double loadKg = 0;
    int repetitions = 0;
    double bestVelocity = 0;      // m/s, the highest concentric mean velocity of the set
    double meanVelocity = 0;      // m/s, the mean of the repetitions' concentric mean velocities
    double lastVelocityLoss = 0;  // %, of the last repetition below the best one
    // From the set file beside the repetitions file, when there is one: the notes of the set-up,
    // the best, mean and last loss above as the file holds them, and what the coach said of the
    // set after it.
    bool hasSetFile = false;
    std::string notes;
    SetAnnotation annotation;
    // The figures above come from the set file's valid repetitions, timed from rest to rest;
    // false for a set recorded before those (no set file, or one without them), whose
    // figures come from the repetitions file's speed-threshold phases.
    bool fromSetFile = false;
};

SetSummary SummariseSet(const RepetitionsFile& file, const std::string& path = {});

struct SkippedFile {
    std::string path;
    std::string reason;
};

// The header of the history window's exported table of sets, which a coach often saves in the
// athlete's folder: the program's own file, passed over when that folder is read.
inline constexpr std::string_view kSetsTableHeader =
    "Date;Time;Athlete;Exercise;Load;Reps;BestVelocity;MeanVelocity;"
    "LastRepVelocityLoss;File;Notes;SetType;RPE;RIR;Tags";

struct History {
    std::vector<SetSummary> sets;  // newest first
    std::vector<SkippedFile> skipped;
    // Set files found beside repetitions files; only their notes are taken.
    int companionFiles = 0;
};

// Reads every ".csv" file of the folder (not its sub-folders). Samples files, exported tables
// of sets and the "_set" files that go with repetitions files are the program's own and are
// passed over; every other
// file that is not a readable repetitions file is listed in `skipped`. False, with the
// reason, only when the folder itself cannot be listed. Never writes.
bool ReadHistoryFolder(const std::string& folder, History* history, std::string* error);

struct SetFile;
// The figures of `set` from a set file's valid repetitions, when the file has them.
void TakeSetFigures(const SetFile& file, SetSummary* set);

// Days since 1 January 1970 of a date, to compare and plot dates.
long long DayNumber(const DateTime& date);
// Seconds since 1 January 1970, as if the date were in UTC.
long long SecondsOf(const DateTime& when);

struct DateLimits {
    bool hasSince = false, hasUntil = false;
    DateTime since, until;  // whole days, both included
    bool Admits(const DateTime& when) const;
};

// "yyyy-mm-dd"; false when the text is not a real date.
bool ParseIsoDate(std::string_view text, DateTime* date);

}  // namespace tavrix
