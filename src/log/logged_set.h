#pragma once

// One set as the training log keeps it: who lifted what where, its repetitions with the values
// list's figures and the training figures, and a set id made at the station, so the same set
// sent twice is stored once. A plain value filled at the stop (or from a set's files when they
// are imported) and carried through the outbox unchanged.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/insight.h"
#include "engine/repetitions_reader.h"
#include "engine/text_format.h"

namespace tavrix {

struct LoggedRepetition {
    int number = 0;  // as in the values list, from 1
    // The thirteen figures of the values list as the repetitions file holds them: times in s,
    // shifts in mm, speeds in mm/s (RepetitionColumn order).
    std::array<double, kRepetitionColumns> values{};
    std::string note;  // 8-bit text, as typed
    // Training figures, when the set carried them (m/s, W, %): the phases timed from rest to
    // rest, where the values list's speeds run between its speed thresholds.
    std::optional<double> meanVelocity, meanPropulsiveVelocity, peakVelocity, meanPower, peakPower,
        velocityLoss;
    std::optional<bool> cutOff;
    // Figures of the repetition analysis that not every set carries yet.
    std::optional<double> concentricDuration, rangeOfMotion, eccentricDuration,
        eccentricMeanVelocity;
    std::optional<bool> valid;  // nothing: not judged, counted as valid
    bool excluded = false;      // taken out by hand

    // m/s: the training figure where the set carried it, else the values list's (a set
    // recorded before the training figures existed).
    double MeanVelocity() const {
        return meanVelocity ? *meanVelocity : values[kColConcAvgSpeed] / 1000.0;
    }
    bool Counts() const { return !excluded && valid.value_or(true); }
};

struct LoggedSet {
    std::string setId;                             // unique, made where the set was recorded
    std::string station, team, athlete, exercise;  // 8-bit text
    double loadKg = 0;
    std::optional<double> bodyMassKg;
    DateTime started, ended;
    bool recorded = false;   // DATA STORAGE was on: the set has its files
    std::string sourceFile;  // the repetitions file, when there is one
    std::string notes;       // the set-up's notes
    std::optional<std::string> setType, tags;
    std::optional<double> rpe;
    std::optional<int> rir;
    std::vector<LoggedRepetition> repetitions;
};

// What a list of sets shows of one set, worked out from its repetitions that count.
struct SetFigures {
    int repetitions = 0;
    int validRepetitions = 0;
    double bestVelocity = 0;  // m/s, highest mean velocity
    double meanVelocity = 0;  // m/s
    double velocityLoss = 0;  // %, of the last valid repetition below the best one
};
SetFigures FiguresOfSet(const LoggedSet& set);

// "YYYY-MM-DD HH:MM:SS", the log's form of a time: it sorts as text.
std::string LogTimeText(const DateTime& when);
// The same back; nothing when the text is not that form of a real time.
std::optional<DateTime> ParseLogTime(std::string_view text);

// The set panel's figures of a repetition onto its logged form: the training figures, the
// velocity loss and cut-off, and with `restToRest` (the set carried them) the durations, range
// and what counts, a repetition taken out by hand marked so.
void TakeTrainingFigures(const SetRow& row, bool restToRest, LoggedRepetition* repetition);

// A set read back from a repetitions file, for the import. Its id is made from the file's
// bytes and the athlete's folder, so importing the same file twice gives the same id.
LoggedSet SetFromRepetitionsFile(const RepetitionsFile& file, const std::string& team,
                                 const std::string& fileBytesDigest, const std::string& path);

}  // namespace tavrix
