/*
 * Parses a set file back into a SetFile: rows of repetition figures plus the set line's mean
 * velocity, velocity loss and notes. ParseSetFile checks the signature prefix and maps each header
 * name to its index. It then reads every line through SplitFields by those indices, so column
 * order and extra columns do not matter. The eight core columns must exist and read as numbers on
 * every repetition line, while the later columns are read when present. Derived state (best
 * velocity so far, first cut-off and the rule's verdict for rows chosen by hand) is rebuilt from
 * the figures, and ReadSetFile adds a size-limited read of the file.
 */
#include "engine/set_file_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/line_reader.h"
#include "engine/set_annotation.h"

namespace tavrix {

namespace {

// A text counts as a set file only when it starts with exactly these bytes, the first two header
// columns.
constexpr std::string_view kSignature = "Rep;MeanVelocity;";
// 4 MiB, the same bound the annotation code uses.
constexpr std::size_t kLongestSetFile = std::size_t{4} << 20;

// The enumerators follow the order of kNames, and kColumns counts them; every index into at and v
// is one of them.
enum Column { kRep, kMean, kPropulsive, kPeak, kMeanPower, kPeakPower, kLoss, kCutOff, kColumns };
constexpr std::array<std::string_view, kColumns> kNames = {
    "Rep",       "MeanVelocity", "MeanPropulsiveVelocity", "PeakVelocity",
    "MeanPower", "PeakPower",    "VelocityLoss",           "CutOff"};

// A number as the writer puts it: the locale's decimal separator, a point or a comma. The field
// separator is ";" in every locale, so a comma can only be a decimal one.
std::optional<double> Number(std::string_view text) {
    // Commas become points, so "1,25" reads as 1.25; "1,2,3" becomes "1.2.3" and is refused
    // because from_chars stops before the end.
    std::string plain(text);
    std::replace(plain.begin(), plain.end(), ',', '.');
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto [at, error] = std::from_chars(plain.data(), end, value);
    // Empty text, trailing characters, out-of-range values and non-finite values such as "inf" or
    // "nan" are all refused.
    if (error != std::errc() || at != end || plain.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte past the limit is requested, so a file of exactly the limit passes and a larger one
    // is caught without reading all of it.
    std::string text(kLongestSetFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > kLongestSetFile)
        return std::nullopt;
    text.resize(got);
    return text;
}

// The first match wins when a header names a column twice.
std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name) {
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end())
        return std::nullopt;
    return static_cast<std::size_t>(std::distance(header.begin(), found));
}

}  // namespace

bool LooksLikeSetFile(std::string_view start) {
    return start.substr(0, kSignature.size()) == kSignature;
}

std::size_t SetFile::ValidCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const SetRow& r) { return r.valid; }));
}

// Gives 0 when no row is valid.
double SetFile::BestValidVelocity() const {
    double best = 0;
    for (const SetRow& r : rows)
        if (r.valid)
            best = std::max(best, r.figures.meanVelocity);
    return best;
}

std::optional<SetFile> ParseSetFile(std::string_view text) {
    // After the signature check the text is known to be non-empty before its first line is taken.
    if (!LooksLikeSetFile(text))
        return std::nullopt;
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::vector<std::string> header = SplitFields(lines.front());
    std::array<std::size_t, kColumns> at{};
    // A single missing core column makes the whole file unreadable.
    for (int c = 0; c < kColumns; ++c) {
        const auto found = ColumnOf(header, kNames[c]);
        if (!found)
            return std::nullopt;
        at[c] = *found;
    }
    // Written since the rest-to-rest figures exist; an older file reads without them.
    struct Optional {
        // Each optional column pairs its index, empty when the header lacks it, with the
        // RepetitionFigures member it fills through a member pointer.
        std::optional<std::size_t> at;
        double RepetitionFigures::*field;
    } const later[] = {
        {ColumnOf(header, "ConcentricDuration"), &RepetitionFigures::concentricDuration},
        {ColumnOf(header, "RangeOfMotion"), &RepetitionFigures::rangeOfMotion},
        {ColumnOf(header, "EccentricDuration"), &RepetitionFigures::eccentricDuration},
        {ColumnOf(header, "EccentricMeanVelocity"), &RepetitionFigures::eccentricMeanVelocity},
        {ColumnOf(header, "MassKg"), &RepetitionFigures::massKg},
    };
    const auto notes = ColumnOf(header, "Notes"), valid = ColumnOf(header, "Valid"),
               byHand = ColumnOf(header, "ValidByHand");

    SetFile file;
    // Rest-to-rest figures count as present only when both the RangeOfMotion and Valid columns
    // exist.
    file.hasRestToRest = ColumnOf(header, "RangeOfMotion") && valid;
    double best = 0;
    bool cutOffSeen = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        const std::vector<std::string> fields = SplitFields(lines[i]);
        // A column missing from the header, or beyond the end of a short line, reads as empty;
        // Number refuses it and the validity checks treat it as no value.
        auto field = [&](std::optional<std::size_t> c) -> std::string_view {
            return c && *c < fields.size() ? std::string_view(fields[*c]) : std::string_view();
        };
        // The set line is recognised by its first field alone and may appear anywhere, with a
        // later one overwriting an earlier one; a set line without a readable mean and loss fails
        // the whole file.
        if (fields[0] == "Set") {
            const auto mean = Number(field(at[kMean])), loss = Number(field(at[kLoss]));
            if (!mean || !loss)
                return std::nullopt;
            file.hasSetLine = true;
            file.setMeanVelocity = *mean;
            file.setVelocityLoss = *loss;
            file.notes = field(notes);
            // A file whose last column is "Notes" (written before the columns after it) kept a
            // ";" typed in them unquoted: the rest of the line is the notes.
            if (notes && *notes + 1 == header.size())
                for (std::size_t k = *notes + 1; k < fields.size(); ++k)
                    file.notes += ';' + fields[k];
            continue;
        }
        std::array<double, kColumns> v{};
        for (int c = 0; c < kColumns; ++c) {
            const auto number = Number(field(at[c]));
            if (!number)
                return std::nullopt;
            v[c] = *number;
        }
        // Rep must be a whole number from 1 to 1e6, so "2.5" or "0" fails the file; the range test
        // comes first so that the cast to int stays in range.
        if (v[kRep] < 1 || v[kRep] > 1e6 ||
            v[kRep] != static_cast<double>(static_cast<int>(v[kRep])))
            return std::nullopt;
        SetRow row;
        row.number = static_cast<std::int32_t>(v[kRep]);
        row.figures.meanVelocity = v[kMean];
        row.figures.meanPropulsiveVelocity = v[kPropulsive];
        row.figures.peakVelocity = v[kPeak];
        row.figures.meanPower = v[kMeanPower];
        row.figures.peakPower = v[kPeakPower];
        // A later figure that is empty or does not read keeps the member's default.
        for (const Optional& c : later)
            if (const auto number = Number(field(c.at)))
                row.figures.*c.field = *number;
        // Only "1" and "0" record a choice by hand; anything else leaves it empty.
        if (field(byHand) == "1" || field(byHand) == "0")
            row.validByHand = field(byHand) == "1";
        // Only an explicit "0" marks a row invalid, so a file without a Valid column reads every
        // row as valid.
        row.valid = field(valid) != "0";
        row.autoValid = row.valid;
        // bestSoFar is the running highest mean velocity of the valid rows up to and including
        // this one, and 0 before any valid row.
        if (row.valid)
            best = std::max(best, v[kMean]);
        row.bestSoFar = best;
        row.velocityLoss = v[kLoss];
        row.cutOff = v[kCutOff] != 0;
        // Only the first row that reached the cut-off gets firstCutOff.
        row.firstCutOff = row.cutOff && !cutOffSeen;
        cutOffSeen = cutOffSeen || row.cutOff;
        file.rows.push_back(row);
    }
    // The rule's verdict under a choice by hand is not written: it follows from the ranges.
    if (file.hasRestToRest) {
        // largest spans every row, valid or not. A row chosen by hand gets autoValid true when its
        // range is at least kValidRangeShare times largest; every other row keeps autoValid equal
        // to valid.
        double largest = 0;
        for (const SetRow& r : file.rows)
            largest = std::max(largest, r.figures.rangeOfMotion);
        for (SetRow& r : file.rows)
            if (r.validByHand)
                r.autoValid = r.figures.rangeOfMotion >= kValidRangeShare * largest;
    }
    return file;
}

std::optional<SetFile> ReadSetFile(const std::string& path) {
    const auto text = ReadSmallFile(path);
    if (!text)
        return std::nullopt;
    return ParseSetFile(*text);
}

}  // namespace tavrix
