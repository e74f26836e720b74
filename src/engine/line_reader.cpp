/*
 * Splits text into lines, dropping one CR before each LF: SplitLines returns views into the
 * caller's text, while LineReader copies a loaded file's lines and hands them out in order,
 * remembering whether the last read ran past the end so that Fault and lineNumber can say where
 * reading stopped.
 */
#include "engine/line_reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/text_format.h"

namespace tavrix {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // npos when no LF remains; substr then takes the rest and the loop stops after it, so a
        // final LF adds no empty line.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool LineReader::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "Cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    lines_.clear();
    next_ = 0;
    ended_ = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines_.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return true;
}

std::optional<std::string> LineReader::Next() {
    // Set on every call, so a read past the end makes lineNumber one more than the line count.
    ended_ = next_ >= lines_.size();
    if (ended_)
        return std::nullopt;
    return lines_[next_++];
}

std::string LineReader::Fault(const std::string& fileKind) const {
    return std::string(ended_ ? "Input past end of file" : "Type mismatch") + " in the " +
           fileKind + " at line " + std::to_string(lineNumber());
}

std::optional<long long> LineReader::NextWholeNumber() {
    auto line = Next();
    if (!line)
        return std::nullopt;
    auto v = ParseNumber(*line, TextLocale::C());
    // Rejects fractions and values beyond the 32-bit signed range: "2.5" or "3000000000" give
    // nothing.
    if (!v || *v != std::floor(*v) || std::fabs(*v) > 2147483647.0)
        return std::nullopt;
    return static_cast<long long>(*v);
}

}  // namespace tavrix
