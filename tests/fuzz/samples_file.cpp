// The samples file reader: any bytes are read without fault; the rows it gives are the lines
// from the third on up to the first that is not a row, and every number in them is the one the
// standard library reads from the field, whichever of the reader's two ways parsed it; the
// repetition its first line names is 1 or one a replay can lay out.

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/csv_files.h"
#include "files/samples_file_rows.h"
#include "fuzz_input.h"

using namespace tavrix;

namespace {

bool SameNumber(std::string_view field, float value) {
    std::string text(field);
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    float expected = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    return error == std::errc() && end == text.data() + text.size() &&
           std::memcmp(&expected, &value, sizeof value) == 0;
}

bool RowMatchesFields(std::string_view line, const SamplesFileRow& row) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const float values[] = {row.time, row.position, row.speed, row.dt};
    for (int f = 0; f < 4; ++f) {
        const std::size_t end = f < 3 ? line.find(';') : line.size();
        if (end == std::string_view::npos || !SameNumber(line.substr(0, end), values[f]))
            return false;
        line.remove_prefix(f < 3 ? end + 1 : end);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The rows as the format defines them, line by line.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0, n = 0; start <= text.size(); ++n) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (n >= 2)
            lines.push_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        start = end + 1;
    }
    std::vector<SamplesFileRow> expected;
    for (const auto line : lines) {
        SamplesFileRow row;
        if (!ParseSamplesFileRow(line, row))
            break;
        fuzz::Require(RowMatchesFields(line, row),
                      "a field parses to the standard library's number");
        expected.push_back(row);
    }

    SamplesFileRows rows(fuzz::InputFile(data, size));
    fuzz::Require(rows.IsOpen(), "the input file opens");
    std::size_t given = 0;
    for (auto batch = rows.Next(); !batch.empty(); batch = rows.Next()) {
        for (const auto& row : batch) {
            fuzz::Require(given < expected.size(), "no row past the first line that is none");
            const auto& e = expected[given++];
            fuzz::Require(std::memcmp(&row, &e, sizeof row) == 0,
                          "the reader gives the line's row");
        }
        fuzz::Require(rows.BytesDone() >= 0 && static_cast<std::size_t>(rows.BytesDone()) <= size,
                      "progress stays within the file");
    }
    fuzz::Require(given == expected.size(), "every row up to the first line that is none");

    // The repetition the first line names is one a replay can lay out.
    const std::int32_t first = SamplesFileFirstRepetition(text.substr(0, text.find('\n')));
    fuzz::Require(first >= 1 && first <= kMaxFirstRepetition,
                  "the first repetition is within its bounds");
    return 0;
}
