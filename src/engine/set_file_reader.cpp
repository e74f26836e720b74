#include "engine/set_file_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

namespace tavrix {

namespace {

constexpr std::string_view kSignature = "Rep;MeanVelocity;";
constexpr std::size_t kLongestSetFile = std::size_t{4} << 20;

enum Column { kRep, kMean, kPropulsive, kPeak, kMeanPower, kPeakPower, kLoss, kCutOff, kColumns };
constexpr std::array<std::string_view, kColumns> kNames = {
    "Rep",       "MeanVelocity", "MeanPropulsiveVelocity", "PeakVelocity",
    "MeanPower", "PeakPower",    "VelocityLoss",           "CutOff"};

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const auto semicolon = line.find(';');
        fields.push_back(line.substr(0, semicolon));
        if (semicolon == std::string_view::npos)
            return fields;
        line.remove_prefix(semicolon + 1);
    }
}

// A number as the writer puts it: the locale's decimal separator, a point or a comma.
std::optional<double> Number(std::string_view text) {
    std::string plain(text);
    std::replace(plain.begin(), plain.end(), ',', '.');
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto [at, error] = std::from_chars(plain.data(), end, value);
    if (error != std::errc() || at != end || plain.empty())
        return std::nullopt;
    return value;
}

}  // namespace

bool LooksLikeSetFile(std::string_view start) {
    return start.substr(0, kSignature.size()) == kSignature;
}

std::optional<std::vector<SetRow>> ParseSetFile(std::string_view text) {
    if (!LooksLikeSetFile(text))
        return std::nullopt;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    const std::vector<std::string_view> header = Fields(lines.front());
    std::array<std::size_t, kColumns> at{};
    for (int c = 0; c < kColumns; ++c) {
        const auto found = std::find(header.begin(), header.end(), kNames[c]);
        if (found == header.end())
            return std::nullopt;
        at[c] = static_cast<std::size_t>(std::distance(header.begin(), found));
    }
    std::vector<SetRow> rows;
    double best = 0;
    bool cutOffSeen = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        const std::vector<std::string_view> fields = Fields(lines[i]);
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(kLongestSetFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > kLongestSetFile)
        return std::nullopt;
    text.resize(got);
    return ParseSetFile(text);
}

}  // namespace tavrix
