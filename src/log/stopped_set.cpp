/*
 * Builds the LoggedSet the log keeps from the SetAtStop copy, with values rounded the way the
 * repetitions file writes them. Each row of the values list becomes one repetition, numbered from
 * 1, which takes its note and the set panel's figures by that number.
 */
#include "log/stopped_set.h"

#include <cmath>

namespace tavrix {

namespace {

// The value as the repetitions file writes it: two decimals.
double AsInFile(double value) {
    // The value is formatted as a float with two decimals in the C locale and parsed back: 12.3456
    // becomes "12.35" and then 12.35; if the text does not parse, the unrounded value is kept.
    const TextLocale c = TextLocale::C();
    return ParseNumber(FormatFixed(static_cast<float>(value), 2, c), c).value_or(value);
}

}  // namespace

LoggedSet LoggedSetOf(const SetAtStop& stopped, const std::string& setId) {
    LoggedSet set;
    set.setId = setId;
    set.station = stopped.station;
    set.team = stopped.test.TeamName;
    set.athlete = stopped.test.AthleteName;
    set.exercise = stopped.test.ExerciseId;
    {
        const TextLocale c = TextLocale::C();
        // The load goes to one decimal, so 62.46 becomes "62.5"; text that does not parse gives 0
        // rather than the unrounded load.
        set.loadKg = ParseNumber(FormatFixed(stopped.test.LoadKg, 1, c), c).value_or(0);
    }
    set.started = stopped.started;
    set.ended = stopped.ended;
    set.recorded = stopped.recorded;
    set.sourceFile = stopped.repetitionsFile;
    set.notes = stopped.notes;
    // The set-up's body mass, when known, to the 0.1 kg it is entered to.
    if (stopped.test.BodyMassKg > 0)
        set.bodyMassKg = std::round(static_cast<double>(stopped.test.BodyMassKg) * 10) / 10;
    set.rpe = stopped.rpe;
    set.rir = stopped.rir;
    set.setType = stopped.setType;
    set.tags = stopped.tags;
    for (std::size_t i = 0; i < stopped.rows.size(); ++i) {
        const ValueRow& row = stopped.rows[i];
        LoggedRepetition r;
        r.number = static_cast<int>(i) + 1;
        for (int c = 0; c < kRepetitionColumns; ++c) {
            // Value c of the repetition comes from the row's text at c + 1, read in the list's own
            // locale; text that does not parse becomes 0.
            const auto v = ParseNumber(row[static_cast<std::size_t>(c) + 1], stopped.locale);
            r.values[static_cast<std::size_t>(c)] = v ? AsInFile(*v) : 0.0;
        }
        // Row i takes the note of repetitions[i + 1], so the records run one ahead of the rows;
        // with too few records the note stays as constructed.
        if (i + 1 < stopped.repetitions.size())
            r.note = stopped.repetitions[i + 1].Note;
        // The set panel numbers its rows as the list does.
        for (const SetRow& f : stopped.figures) {
            if (f.number == r.number)
                TakeTrainingFigures(f, true, &r);
        }
        set.repetitions.push_back(std::move(r));
    }
    return set;
}

}  // namespace tavrix
