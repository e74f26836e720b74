/*
 * Writes the samples and repetitions CSV files and reads back the first-repetition field of a
 * samples file's first line. It also builds the default file names from a date. Each writer puts
 * out fixed header lines and then one CR LF line per sample or row, formatting numbers with the
 * given locale. The Save functions open an AtomicFile, write into its stream and commit, returning
 * false with the reason when opening or committing fails.
 */
#include "engine/csv_files.h"

#include <charconv>

#include "engine/atomic_file.h"

namespace tavrix {

namespace {

constexpr const char* kCrLf = "\r\n";

// A text field must stay on its line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

}  // namespace

void WriteSamplesCsv(std::ostream& out, const SampleStore& samples, const TextLocale& locale,
                     const SampleProgress& progress, std::int32_t firstRepetition) {
    // Progress is reported after every 65536th sample written (65536, 131072, …), not after each
    // one.
    constexpr std::size_t kSamplesPerReport = 1 << 16;
    out << kSamplesFileSignature;
    // A recording of a whole set keeps the first line every reader has always seen.
    if (firstRepetition > 1)
        out << kFirstRepetitionField << ';' << firstRepetition << ';';
    out << kCrLf << "Time;Position;Speed;dt" << kCrLf;
    std::string line;
    std::size_t written = 0;
    // Each line is rebuilt in one reused string and written with one insertion: Time with 4
    // decimals, Position with none, Speed with 4, Dt with 5.
    samples.for_each([&](const SampleRecord& s) {
        if (progress && ++written % kSamplesPerReport == 0)
            progress(written);
        line.clear();
        line += FormatFixed(s.Time, 4, locale);
        line += ';';
        line += FormatFixed(s.Position, 0, locale);
        line += ';';
        line += FormatFixed(s.Speed, 4, locale);
        line += ';';
        line += FormatFixed(s.Dt, 5, locale);
        line += kCrLf;
        out << line;
    });
}

std::int32_t SamplesFileFirstRepetition(std::string_view line) {
    // Line ends are stripped first, so the same check works on a line read with or without its CR
    // LF.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const std::string prefix = std::string(kSamplesFileSignature) + kFirstRepetitionField + ';';
    if (!line.starts_with(prefix) || !line.ends_with(';'))
        return 1;
    // The digits lie between the prefix and the final ';': "Tavr01;FirstRep;4;" gives "4".
    const std::string_view digits = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    std::int32_t k = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // Every character must be a digit that from_chars consumes. An empty field, a sign or a value
    // outside 2 to kMaxFirstRepetition gives 1, the same as a first line without the field.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        digits[0] == '+' || k < 2 || k > kMaxFirstRepetition)
        return 1;
    return k;
}

void WriteRepetitionsCsv(std::ostream& out, std::span<const ValueRow> rows,
                         const std::vector<RepetitionRecord>& repetitions,
                         const TestParameters& test, const DateTime& now, const TextLocale& locale,
                         const RowProgress& progress) {
    // The first line holds the date and the time of writing, each followed by ';'.
    out << FormatDateTime("dd mm yyyy", now, locale) << ';' << FormatDateTime("h:mm:s", now, locale)
        << ';' << kCrLf;
    out << "Name;Test;Load;N\xB0Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;"
           "ShiftOnMaxSpeed;Duration;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;ShiftOnMaxSpeed;"
           "NOTE;"
        << kCrLf;
    const int n = static_cast<int>(rows.size());
    const std::string athlete = OneLine(test.AthleteName);
    const std::string exercise = OneLine(test.ExerciseId);
    const std::string load = FormatFixed(test.LoadKg, 1, locale);
    for (int i = 0; i < n; ++i) {
        if (progress)
            progress(i, n);
        // The repetition number is the row's position plus 1, not a value read from the row.
        std::string line = athlete + ';' + exercise + ';' + load + ';' + PrintNumber(i + 1) + ';';
        const ValueRow& row = rows[static_cast<std::size_t>(i)];
        // Column 0 of the row is not written. A text that does not parse adds no field and no ';',
        // so the values after it move one column left.
        for (int c = 1; c <= 13; ++c) {
            // Values are read back from the list's texts; one that is not a number is left out.
            if (auto v = ParseNumber(row[static_cast<std::size_t>(c)], locale)) {
                line += FormatFixed(static_cast<float>(*v), 2, locale);
                line += ';';
            }
        }
        const std::size_t rep = static_cast<std::size_t>(i) + 1;
        // Row i takes the note of repetitions[i + 1]; a row with no such element gets an empty
        // note field, still closed by ';'.
        if (rep < repetitions.size())
            line += OneLine(repetitions[rep].Note);
        line += ';';
        line += kCrLf;
        out << line;
    }
}

bool SaveSamplesCsv(const std::string& path, const SampleStore& samples, const TextLocale& locale,
                    std::string* error, const SampleProgress& progress,
                    std::int32_t firstRepetition) {
    AtomicFile file(path);
    // When Open fails, nothing is written and the reason is already in error; otherwise Commit
    // gives the result.
    if (!file.Open(error))
        return false;
    WriteSamplesCsv(file.stream(), samples, locale, progress, firstRepetition);
    return file.Commit(error);
}

bool SaveRepetitionsCsv(const std::string& path, std::span<const ValueRow> rows,
                        const std::vector<RepetitionRecord>& repetitions,
                        const TestParameters& test, const DateTime& now, const TextLocale& locale,
                        std::string* error, const RowProgress& progress) {
    AtomicFile file(path);
    if (!file.Open(error))
        return false;
    WriteRepetitionsCsv(file.stream(), rows, repetitions, test, now, locale, progress);
    return file.Commit(error);
}

std::string DefaultSamplesFileName(const DateTime& now, const TextLocale& locale) {
    return FormatDateTime("yyyy  mmm dd  h:mm:s", now, locale) + ".csv";
}

std::string DefaultRepetitionsFileName(const std::string& exerciseId, const DateTime& now,
                                       const TextLocale& locale) {
    // The date part starts with '_', so it is joined straight onto the exercise name.
    return exerciseId + FormatDateTime("_yymmdd_hh:mm:ss", now, locale) + ".csv";
}

}  // namespace tavrix
