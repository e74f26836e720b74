/*
 * Works out a logged set's list figures from the repetitions that count, copies the set panel's
 * figures onto a repetition, writes and reads the log's time text, and builds a set from an
 * imported repetitions file. FiguresOfSet relies on LoggedRepetition::Counts and MeanVelocity, so
 * it works the same way for sets with and without training figures.
 */
#include "log/logged_set.h"

#include <algorithm>
#include <cstdio>

#include "engine/history.h"

namespace tavrix {

SetFigures FiguresOfSet(const LoggedSet& set) {
    SetFigures f;
    // repetitions counts every repetition, including the excluded ones and those judged invalid;
    // only validRepetitions is limited to the ones that count.
    f.repetitions = static_cast<int>(set.repetitions.size());
    double sum = 0, last = 0;
    for (const LoggedRepetition& r : set.repetitions) {
        if (!r.Counts())
            continue;
        ++f.validRepetitions;
        const double v = r.MeanVelocity();
        sum += v;
        f.bestVelocity = std::max(f.bestVelocity, v);
        // last ends as the final counting repetition, and velocity loss compares it with the best:
        // speeds of 0.8, 1.0 and 0.9 m/s give a best of 1.0, a mean of 0.9 and a loss of 10%.
        last = v;
    }
    if (f.validRepetitions > 0) {
        f.meanVelocity = sum / f.validRepetitions;
        // A best that is not above 0 gives a loss of 0 instead of a division by zero.
        f.velocityLoss = f.bestVelocity > 0 ? (f.bestVelocity - last) / f.bestVelocity * 100.0 : 0;
    }
    return f;
}

void TakeTrainingFigures(const SetRow& row, bool restToRest, LoggedRepetition* repetition) {
    LoggedRepetition& r = *repetition;
    const RepetitionFigures& f = row.figures;
    r.meanVelocity = f.meanVelocity;
    r.meanPropulsiveVelocity = f.meanPropulsiveVelocity;
    r.peakVelocity = f.peakVelocity;
    r.meanPower = f.meanPower;
    r.peakPower = f.peakPower;
    r.velocityLoss = row.velocityLoss;
    r.cutOff = row.cutOff;
    // Without restToRest, the durations, range, validity and exclusion keep whatever the
    // repetition already held.
    if (!restToRest)
        return;
    r.concentricDuration = f.concentricDuration;
    r.rangeOfMotion = f.rangeOfMotion;
    r.eccentricDuration = f.eccentricDuration;
    r.eccentricMeanVelocity = f.eccentricMeanVelocity;
    // What counts, the coach's choice winning over the range rule.
    r.valid = row.valid;
    // The repetition is excluded only when the hand choice compares equal to false; any other hand
    // choice leaves it counting.
    r.excluded = row.validByHand == false;
}

std::string LogTimeText(const DateTime& when) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    return text;
}

std::optional<DateTime> ParseLogTime(std::string_view text) {
    // The text must be exactly 19 characters, with the separators at positions 10, 13 and 16; the
    // date part is left to ParseIsoDate.
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    DateTime when;
    if (!ParseIsoDate(text.substr(0, 10), &when))
        return std::nullopt;
    int parts[3] = {};
    for (int k = 0; k < 3; ++k) {
        // The hour, minute and second digit pairs sit at 11-12, 14-15 and 17-18, so "07:05:09"
        // gives 7, 5 and 9.
        const char a = text[11 + 3 * k], b = text[12 + 3 * k];
        if (a < '0' || a > '9' || b < '0' || b > '9')
            return std::nullopt;
        parts[k] = (a - '0') * 10 + (b - '0');
    }
    // Seconds stop at 59, so a leap second is refused.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    when.hour = parts[0];
    when.minute = parts[1];
    when.second = parts[2];
    return when;
}

LoggedSet SetFromRepetitionsFile(const RepetitionsFile& file, const std::string& team,
                                 const std::string& fileBytesDigest, const std::string& path) {
    LoggedSet set;
    // The same digest gives the same id, so a second import of the file finds the set already
    // there.
    set.setId = "file-" + fileBytesDigest;
    set.team = team;
    set.athlete = file.athlete;
    set.exercise = file.exercise;
    set.loadKg = file.loadKg;
    // The file is written at the stop: its date is when the set ended; when it began is not
    // kept, so both are that date.
    set.started = file.written;
    set.ended = file.written;
    set.recorded = true;
    set.sourceFile = path;
    // Only the number, values and note are taken. The training figures stay empty, so MeanVelocity
    // falls back to the values list's speed, and the station stays empty.
    for (const RepetitionLine& line : file.lines) {
        LoggedRepetition r;
        r.number = line.number;
        r.values = line.values;
        r.note = line.note;
        set.repetitions.push_back(std::move(r));
    }
    return set;
}

}  // namespace tavrix
