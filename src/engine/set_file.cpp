#include "engine/set_file.h"

#include <algorithm>
#include <sstream>

#include "engine/atomic_file.h"
#include "engine/set_annotation.h"

namespace tavrix {

namespace {

constexpr const char* kCrLf = "\r\n";

}  // namespace

void WriteSetCsv(std::ostream& out, const SetTracker& set, const std::string& notes,
                 const TextLocale& locale) {
    // The header of the insight table gains the column of the set line's notes.
    std::ostringstream table;
    WriteInsightTable(table, set.Rows(), locale, kCrLf);
    std::string text = table.str();
    text.insert(text.find(kCrLf), ";Notes");
    out << text;

    const auto& rows = set.Rows();
    double propulsive = 0, peak = 0, power = 0, peakPower = 0;
    for (const SetRow& r : rows) {
        propulsive += r.figures.meanPropulsiveVelocity;
        power += r.figures.meanPower;
        peak = std::max(peak, r.figures.peakVelocity);
        peakPower = std::max(peakPower, r.figures.peakPower);
    }
    const double n = rows.empty() ? 1 : static_cast<double>(rows.size());
    std::string line = "Set;";
    line += FormatFixed(set.MeanOfMeans(), 3, locale) + ';';
    line += FormatFixed(propulsive / n, 3, locale) + ';';
    line += FormatFixed(peak, 3, locale) + ';';
    line += FormatFixed(power / n, 1, locale) + ';';
    line += FormatFixed(peakPower, 1, locale) + ';';
    line += FormatFixed(rows.empty() ? 0.0 : rows.back().velocityLoss, 1, locale) + ';';
    line += (!rows.empty() && rows.back().cutOff) ? "1;" : "0;";
    // The notes stay on their line and in their column: quoted when they hold a ";".
    std::string oneLine = notes;
    for (char& c : oneLine)
        c = (c == '\r' || c == '\n') ? ' ' : c;
    line += QuoteField(oneLine);
    line += kCrLf;
    out << line;
}

bool SaveSetCsv(const std::string& path, const SetTracker& set, const std::string& notes,
                const TextLocale& locale, std::string* error) {
    AtomicFile file(path);
    if (!file.Open(error))
        return false;
    WriteSetCsv(file.stream(), set, notes, locale);
    return file.Commit(error);
}

std::string SetFilePathFor(const std::string& repetitionsPath) {
    constexpr std::string_view kSuffix = ".csv";
    if (repetitionsPath.size() >= kSuffix.size() &&
        repetitionsPath.compare(repetitionsPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) ==
            0)
        return repetitionsPath.substr(0, repetitionsPath.size() - kSuffix.size()) + "_set.csv";
    return repetitionsPath + "_set.csv";
}

}  // namespace tavrix
