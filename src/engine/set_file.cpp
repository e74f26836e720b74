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
        out << r.number << ';' << fixed(f.meanVelocity, 3) << ';'
            << fixed(f.meanPropulsiveVelocity, 3) << ';' << fixed(f.peakVelocity, 3) << ';'
            << fixed(f.meanPower, 1) << ';' << fixed(f.peakPower, 1) << ';'
            << fixed(r.velocityLoss, 1) << ';' << (r.cutOff ? 1 : 0) << ";;"
            << fixed(f.concentricDuration, 3) << ';' << fixed(f.rangeOfMotion, 0) << ';'
            << fixed(f.eccentricDuration, 3) << ';' << fixed(f.eccentricMeanVelocity, 3) << ';'
            << (r.valid ? 1 : 0) << ';'
            << (r.validByHand ? (*r.validByHand ? "1" : "0") : "") << ';' << fixed(f.massKg, 1)
            << kCrLf;
    }

    // The set line: the valid repetitions' figures.
    double propulsive = 0, peak = 0, power = 0, peakPower = 0, concentric = 0, range = 0,
           eccentric = 0, eccentricSpeed = 0, mass = 0;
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
    const double n = valid == 0 ? 1 : static_cast<double>(valid);
    const SetRow* last = set.LastValid();
    std::string line = "Set;";
    line += fixed(set.MeanOfMeans(), 3) + ';';
    line += fixed(propulsive / n, 3) + ';';
    line += fixed(peak, 3) + ';';
    line += fixed(power / n, 1) + ';';
    line += fixed(peakPower, 1) + ';';
    line += fixed(last ? last->velocityLoss : 0.0, 1) + ';';
    line += (!rows.empty() && rows.back().cutOff) ? "1;" : "0;";
    line += SingleField(notes) + ';';
    line += fixed(concentric / n, 3) + ';';
    line += fixed(range / n, 0) + ';';
    line += fixed(eccentric / n, 3) + ';';
    line += fixed(eccentricSpeed / n, 3) + ';';
    line += ";;";  // validity is a repetition's
    line += fixed(mass, 1);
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

namespace {

std::vector<std::string> Fields(const std::string& line) {
    return SplitFields(line);
}

// A number in either locale's way ("0.512" or "0,512"); nothing for anything else.
std::optional<double> NumberOf(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty() || text.size() > 40)
        return std::nullopt;
    for (char& c : text)
        if (c == ',')
            c = '.';
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0;
    if (!(in >> v) || !in.eof() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::optional<SetFile> LoadSetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::vector<std::string> header = Fields(line);
    auto column = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name)
                return i;
        return std::nullopt;
    };
    const auto rep = column("Rep"), mean = column("MeanVelocity");
    if (!rep || !mean)
        return std::nullopt;
    SetFile file;
    file.hasRestToRest = column("RangeOfMotion") && column("Valid");
    struct Numeric {
        std::optional<std::size_t> at;
        double RepetitionFigures::* field;
    } const numeric[] = {
        {mean, &RepetitionFigures::meanVelocity},
        {column("MeanPropulsiveVelocity"), &RepetitionFigures::meanPropulsiveVelocity},
        {column("PeakVelocity"), &RepetitionFigures::peakVelocity},
        {column("MeanPower"), &RepetitionFigures::meanPower},
        {column("PeakPower"), &RepetitionFigures::peakPower},
        {column("ConcentricDuration"), &RepetitionFigures::concentricDuration},
        {column("RangeOfMotion"), &RepetitionFigures::rangeOfMotion},
        {column("EccentricDuration"), &RepetitionFigures::eccentricDuration},
        {column("EccentricMeanVelocity"), &RepetitionFigures::eccentricMeanVelocity},
        {column("MassKg"), &RepetitionFigures::massKg},
    };
    const auto loss = column("VelocityLoss"), cut = column("CutOff"), notes = column("Notes"),
               valid = column("Valid"), byHand = column("ValidByHand");
    // A set file holds a line a repetition; anything longer is not one.
    for (int n = 0; n < 100000 && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> f = Fields(line);
        auto text = [&](std::optional<std::size_t> at) -> std::string {
            return at && *at < f.size() ? f[*at] : std::string();
        };
        if (text(rep) == "Set") {
            file.hasSetLine = true;
            file.notes = text(notes);
            // A file whose last column is "Notes" (written before the figures after it) kept
            // a ";" typed in them: the rest of the line is the notes.
            if (notes && *notes + 1 == header.size())
                for (std::size_t i = *notes + 1; i < f.size(); ++i)
                    file.notes += ';' + f[i];
            continue;
        }
        const auto number = NumberOf(text(rep));
        if (!number || *number < 1 || *number > 1e6)
            continue;
        SetFileRow row;
        row.number = static_cast<std::int32_t>(*number);
        for (const Numeric& c : numeric)
            if (const auto v = NumberOf(text(c.at)))
                row.figures.*c.field = *v;
        row.velocityLoss = NumberOf(text(loss)).value_or(0);
        row.cutOff = text(cut) == "1";
        row.valid = text(valid) != "0";
        if (text(byHand) == "1" || text(byHand) == "0")
            row.validByHand = text(byHand) == "1";
        file.rows.push_back(row);
    }
    return file;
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
