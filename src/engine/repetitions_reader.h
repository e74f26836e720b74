#pragma once

// Reads back a repetitions file as the program writes it (see csv_files.h): the date line, the
// header, one line per repetition. Anything else (a file of another program, a hand edit that
// broke a line, a cut-off file) is refused with the reason, so a folder can be read without
// trusting any one file in it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text_format.h"

namespace tavrix {

// The thirteen value columns of a repetition line, in file order.
enum RepetitionColumn {
    kColStartTime,
    kColConcLasting,
    kColConcShift,
    kColConcAvgSpeed,  // mm/s
    kColConcMaxSpeed,  // mm/s
    kColConcTimeOnMaxSpeed,
    kColConcShiftOnMaxSpeed,
    kColEccDuration,
    kColEccShift,
    kColEccAvgSpeed,
    kColEccMaxSpeed,
    kColEccTimeOnMaxSpeed,
    kColEccShiftOnMaxSpeed,
    kRepetitionColumns
};

struct RepetitionLine {
    int number = 0;  // N°Rep, from 1
    std::array<double, kRepetitionColumns> values{};
    std::string note;
    // The thirteen values as they stand in the file, for showing them unchanged.
    std::array<std::string, kRepetitionColumns> texts;
};

struct RepetitionsFile {
    DateTime written;               // from the first line
    std::string athlete, exercise;  // 8-bit text, as in the file
    double loadKg = 0;
    char decimalPoint = '.';  // of the locale that wrote the file
    std::vector<RepetitionLine> lines;
};

// Parses the whole text of a file; nothing, and the reason in `reason`, when it is not a
// repetitions file of the program or is damaged. A file with a date and header but no
// repetition line is refused too: it names no athlete, exercise or load.
std::optional<RepetitionsFile> ParseRepetitionsFile(std::string_view text, std::string* reason);

// The same from a file on disk; a file that cannot be read gives the system's reason.
std::optional<RepetitionsFile> ReadRepetitionsFile(const std::string& path, std::string* reason);

}  // namespace tavrix
