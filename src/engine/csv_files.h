#pragma once

// The two CSV files results leave the program in: the samples file (every recorded sample)
// and the repetitions file (one line per row of the values list). 8-bit text, CR LF, ";"
// between fields, numbers with the locale's decimal separator.

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis.h"
#include "engine/model.h"
#include "engine/text_format.h"

namespace tavrix {

inline constexpr const char* kSamplesFileSignature = "Tavr01;";
// A recording switched on during a set begins where the repetition then in progress opened;
// its first line names that repetition after the signature ("Tavr01;FirstRep;4;"), so a replay
// numbers its rows as they were. Readers that take the signature alone read it as before.
inline constexpr const char* kFirstRepetitionField = "FirstRep";
// The most a samples file may name: far beyond any set, and it bounds what a replay lays out.
inline constexpr std::int32_t kMaxFirstRepetition = 100000;

// Called now and then while samples are written: how many are written so far.
using SampleProgress = std::function<void(std::size_t)>;

// Writes samples 0 to SampleCount - 1; firstRepetition is the repetition they begin with.
void WriteSamplesCsv(std::ostream& out, const SampleStore& samples, const TextLocale& locale,
                     const SampleProgress& progress = {}, std::int32_t firstRepetition = 1);

// The repetition a samples file begins with, from its first line (with or without its line
// end): 1 unless the line names another, from 2 to kMaxFirstRepetition.
std::int32_t SamplesFileFirstRepetition(std::string_view firstLine);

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
                    std::string* error, const SampleProgress& progress = {},
                    std::int32_t firstRepetition = 1);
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
