/*
 * Recognises the program's repetitions files and puts their rows back on show. LayOutRepetitions
 * turns each line into a record with RecordOfLine and hands them to the session between an empty
 * element 0 and an empty trailing element. It then publishes every listed repetition through
 * PublishListed. RepetitionsFileOfSamplesFile finds a repetitions file beside a samples file by
 * the date on its first line, while RepetitionsFileOfSetFile finds one from a set file's name
 * alone.
 */
#include "files/repetitions_file_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/csv_files.h"
#include "files/setup_state.h"

namespace tavrix {

bool LooksLikeRepetitionsFile(const QByteArray& start) {
    // Each '0' in the pattern accepts any digit; the spaces and the ';' must match exactly.
    static constexpr char kPattern[] = "00 00 0000;";
    // A start shorter than the pattern, an empty file included, never matches.
    if (start.size() < 11)
        return false;
    for (int i = 0; i < 11; ++i) {
        const char c = start[i];
        if (kPattern[i] == '0' ? (c < '0' || c > '9') : c != kPattern[i])
            return false;
    }
    return true;
}

std::optional<RepetitionsFile> ReadRepetitionsFileAt(const QString& path) {
    return ReadRepetitionsFile(PathBytes(path), nullptr);
}

RepetitionRecord RecordOfLine(const RepetitionLine& line) {
    auto v = [&](RepetitionColumn c) { return static_cast<float>(line.values[c]); };
    RepetitionRecord r;
    r.StartTime = v(kColStartTime);
    r.ConcLasting = v(kColConcLasting);
    r.ConcShift = v(kColConcShift);
    r.ConcAvgSpeed = v(kColConcAvgSpeed);
    r.ConcMaxSpeed = v(kColConcMaxSpeed);
    r.ConcTimeOnMaxSpeed = v(kColConcTimeOnMaxSpeed);
    r.ConcShiftOnMaxSpeed = v(kColConcShiftOnMaxSpeed);
    r.EccDuration = v(kColEccDuration);
    r.EccShift = v(kColEccShift);
    r.EccAvgSpeed = v(kColEccAvgSpeed);
    r.EccMaxSpeed = v(kColEccMaxSpeed);
    r.EccTimeOnMaxSpeed = v(kColEccTimeOnMaxSpeed);
    r.EccShiftOnMaxSpeed = v(kColEccShiftOnMaxSpeed);
    r.Note = line.note;
    return r;
}

void PublishListed(const std::vector<RepetitionRecord>& repetitions, std::int32_t first,
                   std::int32_t last, const TestParameters& test, AnalysisDisplay& display,
                   const TextLocale& locale) {
    // Stops at `last` or at the end of the vector, whichever comes first, so a `last` past the
    // size publishes nothing missing.
    for (std::int32_t k = first; k <= last && static_cast<std::size_t>(k) < repetitions.size();
         ++k) {
        display.RepetitionFinished(
            FinishedRepetitionOf(k, repetitions[static_cast<std::size_t>(k)], test, locale));
    }
}

void LayOutRepetitions(const RepetitionsFile& file, AcquisitionSession& session,
                       const TestParameters& test, AnalysisDisplay& display,
                       const TextLocale& locale) {
    // The empty element 0 puts file line i at index i + 1, so repetitions are numbered from 1 as
    // in a live set.
    std::vector<RepetitionRecord> listed(1);  // element 0, before the first listed
    listed.reserve(file.lines.size() + 2);
    for (const RepetitionLine& line : file.lines)
        listed.push_back(RecordOfLine(line));
    // As after the last listed repetition of a live set: the next one would be in progress.
    listed.emplace_back();
    session.LoadRepetitions(std::move(listed));
    // Drops element 0 and the trailing empty one: three lines give a size of 5 and a last of 3; no
    // lines give 0, and nothing is published.
    const auto last = static_cast<std::int32_t>(session.Repetitions().size()) - 2;
    PublishListed(session.Repetitions(), 1, last, test, display, locale);
}

namespace {

// The date and time on the first line of a repetitions file, "dd mm yyyy;h:mm:s;" with the
// locale's time separator: its six numbers in order.
std::optional<DateTime> WrittenAt(const QByteArray& firstLine) {
    std::vector<int> numbers;
    int value = -1;
    // The appended space ends a number that closes the line, so it is still pushed.
    for (const char c : firstLine + ' ') {
        if (c >= '0' && c <= '9') {
            // A value of -1 means no digits are in progress.
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // A run of more than four digits is no field of the date, so the line is refused.
            if (value > 9999)
                return std::nullopt;
        } else if (value >= 0) {
            numbers.push_back(value);
            value = -1;
        }
        // Only the first six numbers count; later fields are ignored.
        if (numbers.size() == 6)
            break;
    }
    if (numbers.size() < 6)
        return std::nullopt;
    // Reorders day, month, year into year, month, day, followed by hour, minute and second.
    return DateTime{numbers[2], numbers[1], numbers[0], numbers[3], numbers[4], numbers[5]};
}

// A default name as it is written on disk: the time separator, refused by USB sticks, as "-".
QString AsWritten(const std::string& name) {
    return QString::fromLatin1(name).replace(QLatin1Char(':'), QLatin1Char('-'));
}

// Enough files of a folder to find a set's own without reading a whole archive.
constexpr int kFilesLookedAt = 5000;

}  // namespace

std::optional<QString> RepetitionsFileOfSamplesFile(const QString& samplesPath,
                                                    const TextLocale& locale) {
    const QFileInfo samples(samplesPath);
    const QDir folder = samples.absoluteDir();
    int looked = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        // Skips the samples file itself and the set files, which are never repetitions files.
        if (name == samples.fileName() || name.endsWith(QStringLiteral("_set.csv")))
            continue;
        // Only candidate files count toward the limit; past it the search gives nothing.
        if (++looked > kFilesLookedAt)
            break;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A read of at most 63 bytes is enough for the date fields on the first line.
        const QByteArray first = file.readLine(64);
        if (!LooksLikeRepetitionsFile(first))
            continue;
        const auto written = WrittenAt(first);
        // Matches when the default samples name for that time, with ':' written as '-', is the
        // samples file's name.
        if (written && AsWritten(DefaultSamplesFileName(*written, locale)) == samples.fileName())
            return folder.filePath(name);
    }
    return std::nullopt;
}

QString RepetitionsFileOfSetFile(const QString& setPath) {
    static const QString kSetSuffix = QStringLiteral("_set.csv");
    // The suffix check ignores case; any other path gives an empty string.
    if (!setPath.endsWith(kSetSuffix, Qt::CaseInsensitive))
        return QString();
    // For example, "x_set.csv" becomes "x.csv".
    return setPath.chopped(kSetSuffix.size()) + QStringLiteral(".csv");
}

QString OpenedSetCaption(const RepetitionsFile& file, const TextLocale& locale) {
    return QStringLiteral("Athlete: ") + FromLatin1(file.athlete) +
           QStringLiteral("    Load (Kg): ") +
           QString::fromStdString(FormatFixed(file.loadKg, 1, locale)) +
           QStringLiteral("    Exercise: ") + FromLatin1(file.exercise);
}

}  // namespace tavrix
