/*
 * Writes a set tracker's repetitions and a summary line for the whole set as ";"-separated text
 * under kSetHeader, formatting each figure with the given locale. WriteSetCsv writes the text to
 * any stream. SaveSetCsv sends it through AtomicFile, opening the file first and committing only
 * after the whole text is written. SetFilePathFor derives the set file's name from the repetitions
 * file's name.
 */
#include "engine/set_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "engine/atomic_file.h"
#include "engine/set_annotation.h"

namespace tavrix {

namespace {

constexpr const char* kCrLf = "\r\n";

// A typed text as one field: a line break would start a new line, and a ";" or a double quote
// is kept inside a quoted field.
std::string SingleField(const std::string& text) {
    // Each CR and LF becomes a space rather than being dropped, so words on either side of a break
    // stay apart; QuoteField then quotes the text if it holds ";" or a quote.
    std::string oneLine = text;
    for (char& c : oneLine)
        c = (c == '\r' || c == '\n') ? ' ' : c;
    return QuoteField(oneLine);
}

}  // namespace

void WriteSetCsv(std::ostream& out, const SetTracker& set, const std::string& notes,
                 const TextLocale& locale) {
    out << kSetHeader << kCrLf;
    auto fixed = [&](double v, int decimals) { return FormatFixed(v, decimals, locale); };
    const auto& rows = set.Rows();
    for (const SetRow& r : rows) {
        const RepetitionFigures& f = r.figures;
        // Columns follow kSetHeader order. The ";;" leaves Notes empty on repetition lines, and
        // ValidByHand is empty when the coach made no choice.
        out << r.number << ';' << fixed(f.meanVelocity, 3) << ';'
            << fixed(f.meanPropulsiveVelocity, 3) << ';' << fixed(f.peakVelocity, 3) << ';'
            << fixed(f.meanPower, 1) << ';' << fixed(f.peakPower, 1) << ';'
            << fixed(r.velocityLoss, 1) << ';' << (r.cutOff ? 1 : 0) << ";;"
            << fixed(f.concentricDuration, 3) << ';' << fixed(f.rangeOfMotion, 0) << ';'
            << fixed(f.eccentricDuration, 3) << ';' << fixed(f.eccentricMeanVelocity, 3) << ';'
            << (r.valid ? 1 : 0) << ';' << (r.validByHand ? (*r.validByHand ? "1" : "0") : "")
            << ';' << fixed(f.massKg, 1) << kCrLf;
    }

    // The set line: the valid repetitions' figures.
    double propulsive = 0, peak = 0, power = 0, peakPower = 0, concentric = 0, range = 0,
           eccentric = 0, eccentricSpeed = 0, mass = 0;
    // Mass is taken from every row, valid or not, so the set line carries the last row's mass; the
    // other figures are summed or maximised over valid rows only.
    for (const SetRow& r : rows) {
        mass = r.figures.massKg;
        if (!r.valid)
            continue;
        propulsive += r.figures.meanPropulsiveVelocity;
        power += r.figures.meanPower;
        peak = std::max(peak, r.figures.peakVelocity);
        peakPower = std::max(peakPower, r.figures.peakPower);
        concentric += r.figures.concentricDuration;
        range += r.figures.rangeOfMotion;
        eccentric += r.figures.eccentricDuration;
        eccentricSpeed += r.figures.eccentricMeanVelocity;
    }
    const std::size_t valid = set.ValidCount();
    // With no valid repetition n is 1, so each mean comes out as its zero sum and nothing is
    // divided by zero.
    const double n = valid == 0 ? 1 : static_cast<double>(valid);
    const SetRow* last = set.LastValid();
    std::string line = "Set;";
    line += fixed(set.MeanOfMeans(), 3) + ';';
    line += fixed(propulsive / n, 3) + ';';
    line += fixed(peak, 3) + ';';
    line += fixed(power / n, 1) + ';';
    line += fixed(peakPower, 1) + ';';
    // Velocity loss comes from the last valid repetition, or 0 when there is none; cut-off follows
    // the last row whether it is valid or not.
    line += fixed(last ? last->velocityLoss : 0.0, 1) + ';';
    line += (!rows.empty() && rows.back().cutOff) ? "1;" : "0;";
    line += SingleField(notes) + ';';
    line += fixed(concentric / n, 3) + ';';
    line += fixed(range / n, 0) + ';';
    line += fixed(eccentric / n, 3) + ';';
    line += fixed(eccentricSpeed / n, 3) + ';';
    // Together with the ";" after the last figure, this leaves Valid and ValidByHand empty before
    // MassKg.
    line += ";;";  // validity is a repetition's
    line += fixed(mass, 1);
    line += kCrLf;
    out << line;
}

bool SaveSetCsv(const std::string& path, const SetTracker& set, const std::string& notes,
                const TextLocale& locale, std::string* error) {
    // Open must succeed before the stream is written, and nothing reaches path until Commit
    // succeeds.
    AtomicFile file(path);
    if (!file.Open(error))
        return false;
    WriteSetCsv(file.stream(), set, notes, locale);
    return file.Commit(error);
}

// Only a lowercase ".csv" ending is replaced: "run.csv" gives "run_set.csv", while "run.CSV" gives
// "run.CSV_set.csv".
std::string SetFilePathFor(const std::string& repetitionsPath) {
    constexpr std::string_view kSuffix = ".csv";
    if (repetitionsPath.size() >= kSuffix.size() &&
        repetitionsPath.compare(repetitionsPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) ==
            0)
        return repetitionsPath.substr(0, repetitionsPath.size() - kSuffix.size()) + "_set.csv";
    return repetitionsPath + "_set.csv";
}

}  // namespace tavrix
