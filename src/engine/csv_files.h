#pragma once

// The two CSV files results leave the program in: the samples file (every recorded sample)
// and the repetitions file (one line per row of the values list). 8-bit text, CR LF, ";"
// between fields, numbers with the locale's decimal separator.

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis.h"
#include "engine/model.h"
#include "engine/text_format.h"

namespace tavrix {

inline constexpr const char* kSamplesFileSignature = "Tavr01;";

// Called now and then while samples are written: how many are written so far.
using SampleProgress = std::function<void(std::size_t)>;

// Writes samples 0 to SampleCount - 1.
void WriteSamplesCsv(std::ostream& out, const SampleStore& samples, const TextLocale& locale,
                     const SampleProgress& progress = {});

// Called before each row is written: (row, rows).
using RowProgress = std::function<void(int, int)>;

// Writes the repetitions file from the rows of the values list: columns 1 to 13 are read
// back from the list's texts, the note of row i comes from Repetitions element i + 1.
void WriteRepetitionsCsv(std::ostream& out, std::span<const ValueRow> rows,
                         const std::vector<RepetitionRecord>& repetitions,
                         const TestParameters& test, const DateTime& now, const TextLocale& locale,
                         const RowProgress& progress = {});

// The same into a file, atomically; false with the reason when it cannot be written.
bool SaveSamplesCsv(const std::string& path, const SampleStore& samples, const TextLocale& locale,
                    std::string* error, const SampleProgress& progress = {});
bool SaveRepetitionsCsv(const std::string& path, std::span<const ValueRow> rows,
                        const std::vector<RepetitionRecord>& repetitions,
                        const TestParameters& test, const DateTime& now, const TextLocale& locale,
                        std::string* error, const RowProgress& progress = {});

// Default names: the samples file "yyyy  mmm dd  h:mm:s.csv", the repetitions file the
// exercise followed by "_yymmdd_hh:mm:ss.csv".
std::string DefaultSamplesFileName(const DateTime& now, const TextLocale& locale);
std::string DefaultRepetitionsFileName(const std::string& exerciseId, const DateTime& now,
                                       const TextLocale& locale);

}  // namespace tavrix
