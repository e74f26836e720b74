#include "engine/set_file_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/text_format.h"

namespace tavrix {

namespace {

// A set file holds a line a repetition; anything longer is not one.
constexpr int kMostLines = 10000;

// The fields of one line: ";" parts them, and a field in double quotes may hold ";" (a doubled
// quote inside stands for one).
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ';') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::optional<double> Number(const std::string& text) {
    // The field separator is ";" in every locale, so a comma can only be a decimal one.
    const bool comma = text.find(',') != std::string::npos;
    TextLocale locale;
    locale.decimalPoint = comma ? ',' : '.';
    const auto value = ParseNumber(text, locale);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<SetFileFigures> ReadSetFileFigures(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::vector<std::string> header = Fields(line);
    auto column = [&header](const char* name) -> std::optional<std::size_t> {
        const auto at = std::find(header.begin(), header.end(), name);
        if (at == header.end())
            return std::nullopt;
        return static_cast<std::size_t>(at - header.begin());
    };
    const auto rep = column("Rep"), mean = column("MeanVelocity"), loss = column("VelocityLoss");
    const auto valid = column("Valid");
    if (!rep || !mean || !loss)
        return std::nullopt;

    SetFileFigures figures;
    bool setLine = false;
    for (int n = 0; n < kMostLines && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> f = Fields(line);
        if (f.size() <= std::max(*mean, *loss) || f.size() <= *rep)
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
