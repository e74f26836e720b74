/*
 * Builds the history of sets from a folder. It lists the .csv files and sets aside companion
 * "_set" files, samples files and sets tables. Each readable repetitions file is summarised, with
 * the valid count and the panel's figures taken from its companion set file when there is one. The
 * summaries end sorted newest first. Calendar helpers turn civil dates into day numbers and
 * seconds, check date limits and parse ISO dates strictly.
 */
#include "engine/history.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include "engine/csv_files.h"
#include "engine/set_file_reader.h"

namespace tavrix {

namespace fs = std::filesystem;

SetSummary SummariseSet(const RepetitionsFile& file, const std::string& path) {
    SetSummary s;
    s.path = path;
    s.date = file.written;
    s.athlete = file.athlete;
    s.exercise = file.exercise;
    s.loadKg = file.loadKg;
    s.repetitions = static_cast<int>(file.lines.size());
    if (file.lines.empty())
        return s;
    double sum = 0, best = 0;
    for (const RepetitionLine& line : file.lines) {
        // Average concentric speed is read in mm/s and turned into m/s. The mean is over all
        // lines, and the loss is the drop from the best to the last line as a percent of the best:
        // best 0.80 and last 0.60 give 25%.
        const double v = line.values[kColConcAvgSpeed] / 1000.0;
        sum += v;
        best = std::max(best, v);
    }
    s.bestVelocity = best;
    s.meanVelocity = sum / s.repetitions;
    const double last = file.lines.back().values[kColConcAvgSpeed] / 1000.0;
    // With no positive speed the loss is 0, which avoids dividing by zero.
    s.lastVelocityLoss = best > 0 ? (best - last) / best * 100.0 : 0.0;
    return s;
}

namespace {

bool HasCsvExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".csv";
}

bool StartsWith(const fs::path& path, std::string_view signature) {
    std::ifstream in(path, std::ios::binary);
    std::string head(signature.size(), '\0');
    // A file shorter than the signature fails the read and does not match.
    return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == signature;
}

bool IsSamplesFile(const fs::path& path) {
    return StartsWith(path, kSamplesFileSignature);
}

bool IsSetsTable(const fs::path& path) {
    return StartsWith(path, std::string(kSetsTableHeader) + "\r\n");
}

constexpr std::string_view kSetSuffix = "_set.csv";

bool Newer(const SetSummary& a, const SetSummary& b) {
    const long long ta = SecondsOf(a.date), tb = SecondsOf(b.date);
    if (ta != tb)
        return ta > tb;
    // Equal times fall back to the path, descending, so the order does not change between reads.
    return a.path > b.path;
}

}  // namespace

bool ReadHistoryFolder(const std::string& folder, History* history, std::string* error) {
    *history = {};
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    std::vector<fs::path> files;
    // Iteration errors go into ec instead of throwing; the first one stops the loop and fails the
    // whole read.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeError;
        // An entry whose type cannot be read counts as not regular and is left out.
        if (it->is_regular_file(typeError) && HasCsvExtension(it->path()))
            files.push_back(it->path());
    }
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    // Sorting makes the order of the skipped list independent of the directory's own order.
    std::sort(files.begin(), files.end());

    std::unordered_set<std::string> names;
    for (const fs::path& p : files)
        names.insert(p.filename().string());
    for (const fs::path& p : files) {
        const std::string name = p.filename().string();
        // "<name>_set.csv" goes with "<name>.csv".
        if (name.size() > kSetSuffix.size() && name.ends_with(kSetSuffix) &&
            names.contains(name.substr(0, name.size() - kSetSuffix.size()) + ".csv")) {
            ++history->companionFiles;
            continue;
        }
        // Samples files and sets tables are recognised by their first bytes and left out without
        // being listed as skipped.
        if (IsSamplesFile(p) || IsSetsTable(p))
            continue;
        std::string reason;
        if (auto file = ReadRepetitionsFile(p.string(), &reason)) {
            SetSummary set = SummariseSet(*file, p.string());
            // The stem drops the extension as written, so "a.CSV" looks for "a_set.csv".
            const std::string stem = name.substr(0, name.size() - p.extension().string().size());
            if (names.contains(stem + std::string(kSetSuffix))) {
                const fs::path setFile = p.parent_path() / (stem + std::string(kSetSuffix));
                // The companion is read twice, as a line for the notes and annotation and as a set
                // file for the figures, and either read can fail alone.
                if (auto line = ReadSetFileLine(setFile.string(), nullptr)) {
                    set.hasSetFile = true;
                    set.notes = line->Field("Notes");
                    set.annotation = AnnotationOf(*line);
                }
                if (const auto file = ReadSetFile(setFile.string()))
                    TakeSetFigures(*file, &set);
            }
            history->sets.push_back(std::move(set));
        } else
            history->skipped.push_back({p.string(), reason});
    }
    std::sort(history->sets.begin(), history->sets.end(), Newer);
    return true;
}

void TakeSetFigures(const SetFile& file, SetSummary* set) {
    // The valid repetitions, where the file says which they are.
    if (file.hasRestToRest) {
        set->fromSetFile = true;
        set->repetitions = static_cast<int>(file.ValidCount());
    }
    // The figures the panel showed, not the same worked out again from rounded ones.
    if (file.hasSetLine) {
        set->bestVelocity = file.BestValidVelocity();
        set->meanVelocity = file.setMeanVelocity;
        set->lastVelocityLoss = file.setVelocityLoss;
    }
}

long long DayNumber(const DateTime& date) {
    // Days from civil: the proleptic Gregorian calendar, March-based years.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    // For negative years the era is rounded toward minus infinity, which keeps yoe within 0 to
    // 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Months are counted from March, so February's leap day falls at the end of the year: March is
    // 0 and February is 11.
    const long long mp = (date.month + 9) % 12;
    const long long doy = (153 * mp + 2) / 5 + date.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 puts day 0 at 1970-01-01. Example: 2000-03-01 gives era 5, doe 0, and
    // 730485 − 719468 = 11017.
    return era * 146097 + doe - 719468;
}

long long SecondsOf(const DateTime& when) {
    return DayNumber(when) * 86400 + when.hour * 3600 + when.minute * 60 + when.second;
}

bool DateLimits::Admits(const DateTime& when) const {
    const long long day = DayNumber(when);
    // Only the day is compared, so both limits include the whole of their days.
    if (hasSince && day < DayNumber(since))
        return false;
    if (hasUntil && day > DayNumber(until))
        return false;
    return true;
}

bool ParseIsoDate(std::string_view text, DateTime* date) {
    // Only the exact YYYY-MM-DD form passes: ten characters, all digits apart from the two dashes,
    // with no sign.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {};
    const std::pair<std::size_t, std::size_t> spans[3] = {{0, 4}, {5, 2}, {8, 2}};
    for (int k = 0; k < 3; ++k) {
        int v = 0;
        for (std::size_t i = 0; i < spans[k].second; ++i) {
            const char c = text[spans[k].first + i];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        parts[k] = v;
    }
    DateTime d{parts[0], parts[1], parts[2]};
    if (d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    // A day past the month's end comes back as another date.
    DateTime next = d;
    next.day = 1;
    next.month = d.month % 12 + 1;
    next.year = d.year + (d.month == 12 ? 1 : 0);
    // DayNumber runs a day past the month's end into the next month, so 2023-02-30 gives a number
    // not below that of 2023-03-01 and is refused. December rolls over to January of the next
    // year.
    if (DayNumber(d) >= DayNumber(next))
        return false;
    *date = d;
    return true;
}

}  // namespace tavrix
