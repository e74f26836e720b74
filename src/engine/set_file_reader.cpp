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

constexpr std::string_view kSignature = "Rep;MeanVelocity;";
constexpr std::size_t kLongestSetFile = std::size_t{4} << 20;

enum Column { kRep, kMean, kPropulsive, kPeak, kMeanPower, kPeakPower, kLoss, kCutOff, kColumns };
constexpr std::array<std::string_view, kColumns> kNames = {
    "Rep",       "MeanVelocity", "MeanPropulsiveVelocity", "PeakVelocity",
    "MeanPower", "PeakPower",    "VelocityLoss",           "CutOff"};

// A number as the writer puts it: the locale's decimal separator, a point or a comma. The field
// separator is ";" in every locale, so a comma can only be a decimal one.
std::optional<double> Number(std::string_view text) {
    std::string plain(text);
    std::replace(plain.begin(), plain.end(), ',', '.');
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto [at, error] = std::from_chars(plain.data(), end, value);
    if (error != std::errc() || at != end || plain.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(kLongestSetFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > kLongestSetFile)
        return std::nullopt;
    text.resize(got);
    return text;
}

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

std::optional<std::vector<SetRow>> ParseSetFile(std::string_view text) {
    if (!LooksLikeSetFile(text))
        return std::nullopt;
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::vector<std::string> header = SplitFields(lines.front());
    std::array<std::size_t, kColumns> at{};
    for (int c = 0; c < kColumns; ++c) {
        const auto found = ColumnOf(header, kNames[c]);
        if (!found)
            return std::nullopt;
        at[c] = *found;
    }
    std::vector<SetRow> rows;
    double best = 0;
    bool cutOffSeen = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        const std::vector<std::string> fields = SplitFields(lines[i]);
        if (fields[0] == "Set")
            continue;
        std::array<double, kColumns> v{};
        for (int c = 0; c < kColumns; ++c) {
            if (at[c] >= fields.size())
                return std::nullopt;
            const auto number = Number(fields[at[c]]);
            if (!number)
                return std::nullopt;
            v[c] = *number;
        }
        if (v[kRep] < 1 || v[kRep] > 1e6 ||
            v[kRep] != static_cast<double>(static_cast<int>(v[kRep])))
            return std::nullopt;
        SetRow row;
        row.number = static_cast<std::int32_t>(v[kRep]);
        row.figures = {v[kMean], v[kPropulsive], v[kPeak], v[kMeanPower], v[kPeakPower]};
        best = std::max(best, v[kMean]);
        row.bestSoFar = best;
        row.velocityLoss = v[kLoss];
        row.cutOff = v[kCutOff] != 0;
        row.firstCutOff = row.cutOff && !cutOffSeen;
        cutOffSeen = cutOffSeen || row.cutOff;
        rows.push_back(row);
    }
    return rows;
}

std::optional<std::vector<SetRow>> ReadSetFile(const std::string& path) {
    const auto text = ReadSmallFile(path);
    if (!text)
        return std::nullopt;
    return ParseSetFile(*text);
}

std::optional<SetFileFigures> ReadSetFileFigures(const std::string& path) {
    const auto text = ReadSmallFile(path);
    if (!text)
        return std::nullopt;
    const std::vector<std::string_view> lines = SplitLines(*text);
    if (lines.empty())
        return std::nullopt;
    const std::vector<std::string> header = SplitFields(lines.front());
    const auto rep = ColumnOf(header, "Rep"), mean = ColumnOf(header, "MeanVelocity"),
               loss = ColumnOf(header, "VelocityLoss"), valid = ColumnOf(header, "Valid");
    if (!rep || !mean || !loss)
        return std::nullopt;

    SetFileFigures figures;
    bool setLine = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = SplitFields(lines[i]);
        if (f.size() <= std::max({*rep, *mean, *loss}))
            continue;
        if (f[*rep] == "Set") {
            const auto m = Number(f[*mean]);
            const auto l = Number(f[*loss]);
            if (!m || !l)
                return std::nullopt;
            figures.meanVelocity = *m;
            figures.lastVelocityLoss = *l;
            setLine = true;
            continue;
        }
        const auto v = Number(f[*mean]);
        if (!v)
            return std::nullopt;
        ++figures.repetitions;
        if (valid && *valid < f.size() && f[*valid] == "0")
            continue;
        figures.bestVelocity = std::max(figures.bestVelocity, *v);
    }
    if (!setLine)
        return std::nullopt;
    return figures;
}

}  // namespace tavrix
