/*
 * Writes and reads the set-up's two text stores, the lists file and an athlete's configuration
 * file, one value per CR LF line. Each text builder produces the whole file, and its saver hands
 * that text to WriteFileAtomically. Each reader pulls lines in order from a LineReader, so the
 * fields must be read in exactly the order the builder wrote them. Both readers stop at the first
 * fault and report it through the optional error pointer.
 */
#include "engine/setup_files.h"

#include "engine/atomic_file.h"
#include "engine/line_reader.h"
#include "engine/text_format.h"

namespace tavrix {

namespace {

constexpr const char* kCrLf = "\r\n";
// These are the rows written to the lists file, in order. Row 1 is left out, so ReadListsFile must
// step from 0 straight to 2.
constexpr int kStoredRows[] = {0, 2, 3, 4, 5, 6, 7, 8};

// Turns every CR or LF into a blank so that an entry stays on one line. Otherwise the reader would
// take the rest of the entry as the next value, and every count after it would be off.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

}  // namespace

std::string ListsFileText(const SetupLists& lists) {
    // The header is the last row index: with nine rows it is 8, printed " 8 ".
    std::string text = PrintNumber(kSetupRows - 1) + kCrLf;
    for (int row : kStoredRows) {
        const auto& entries = lists[static_cast<std::size_t>(row)];
        // Writes the entry count less one, so an empty row writes "-1 " and the reader's loop up
        // to count runs zero times.
        text += PrintNumber(static_cast<long long>(entries.size()) - 1) + kCrLf;
        for (const auto& e : entries)
            text += OneLine(e) + kCrLf;
    }
    return text;
}

bool SaveListsFile(const std::string& path, const SetupLists& lists, std::string* error) {
    return WriteFileAtomically(path, ListsFileText(lists), error);
}

bool ReadListsFile(const std::string& path, SetupLists& lists, std::string* error) {
    LineReader reader;
    if (!reader.Load(path, error))
        return false;
    auto number = [&](long long& out) {
        auto v = reader.NextWholeNumber();
        if (!v) {
            if (error)
                *error = reader.Fault("lists file");
            return false;
        }
        out = *v;
        return true;
    };
    long long last = 0;
    if (!number(last))
        return false;
    // Keeps the row index inside the array before lists[i] is touched. A header of 0 reads row 0
    // only.
    if (last < 0 || last >= kSetupRows) {
        if (error)
            *error = "The lists file names " + std::to_string(last + 1) + " rows";
        return false;
    }
    // Steps through 0, 2, 3 and on up to last, matching kStoredRows. A header of 1 reads row 0
    // only, because i jumps from 0 to 2, past 1.
    for (long long i = 0; i <= last; i = (i == 0 ? 2 : i + 1)) {
        long long count = 0;
        if (!number(count))
            return false;
        // -1 marks an empty row; anything lower cannot be a count.
        if (count < -1) {
            if (error)
                *error = reader.Fault("lists file");
            return false;
        }
        // Reads count + 1 entries: a count of 2 reads three (e = 0, 1, 2).
        for (long long e = 0; e <= count; ++e) {
            auto entry = reader.Next();
            if (!entry) {
                if (error)
                    *error = reader.Fault("lists file");
                return false;
            }
            lists[static_cast<std::size_t>(i)].push_back(std::move(*entry));
        }
    }
    return true;
}

std::string ConfigFileText(const ListPositions& positions, const std::string& athleteDir) {
    std::string text = std::string(kConfigSignature) + kCrLf;
    for (auto p : positions)
        text += PrintNumber(p) + kCrLf;
    text += OneLine(athleteDir) + kCrLf;
    return text;
}

bool SaveConfigFile(const std::string& path, const ListPositions& positions,
                    const std::string& athleteDir, std::string* error) {
    return WriteFileAtomically(path, ConfigFileText(positions, athleteDir), error);
}

ConfigRead ReadConfigFile(const std::string& path, ListPositions& positions,
                          std::string& athleteDir, std::string* error) {
    LineReader reader;
    if (!reader.Load(path, error))
        return ConfigRead::Failed;
    auto signature = reader.Next();
    if (!signature) {
        if (error)
            *error = reader.Fault("configuration file");
        return ConfigRead::Failed;
    }
    // The signature is checked before any position is read, so NotCompatible leaves positions and
    // athleteDir as they were.
    if (*signature != kConfigSignature) {
        if (error)
            *error = kConfigNotCompatible;
        return ConfigRead::NotCompatible;
    }
    for (auto& p : positions) {
        auto v = reader.NextWholeNumber();
        if (!v) {
            if (error)
                *error = reader.Fault("configuration file");
            return ConfigRead::Failed;
        }
        p = static_cast<std::int32_t>(*v);
    }
    auto dir = reader.Next();
    if (!dir) {
        if (error)
            *error = reader.Fault("configuration file");
        return ConfigRead::Failed;
    }
    // athleteDir is set only after every position has been read; on a Failed return, positions may
    // already hold the values read before the fault.
    athleteDir = *dir;
    return ConfigRead::Ok;
}

}  // namespace tavrix
