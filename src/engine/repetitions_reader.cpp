/*
 * Parses the text of a repetitions file and refuses it, with a line-numbered reason, at the first
 * thing out of shape. The first line must give a date and time, the second must match the header,
 * and each later line splits into seventeen fields and a note. The third line fixes the athlete,
 * the exercise, the load and, taken from the load's text, the decimal separator used for every
 * later number; later lines must repeat those three fields exactly. ReadRepetitionsFile loads the
 * whole file, within a size bound, and hands it to ParseRepetitionsFile.
 */
#include "engine/repetitions_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/line_reader.h"

namespace tavrix {

namespace {

// Larger than any set could make it; a samples file of a long recording is refused unread.
constexpr std::streamoff kLargestFile = 16 << 20;

// The header is compared as two pieces with the single variable character between them.
constexpr std::string_view kHeaderBefore = "Name;Test;Load;N";
constexpr std::string_view kHeaderAfter =
    "Rep;Time;Lasting;Shift;AVG_Speed;MaxSpeed;TimeOnMaxSpeed;ShiftOnMaxSpeed;Duration;Shift;"
    "AVG_Speed;MaxSpeed;TimeOnMaxSpeed;ShiftOnMaxSpeed;NOTE;";

// Returns false so a failure and its reason can be set in one step; a null reason drops the text.
bool Fail(std::string* reason, std::string text) {
    if (reason)
        *reason = std::move(text);
    return false;
}

// Line numbers count from 1, as an editor shows them.
std::string AtLine(std::size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// The degree sign is one byte when the program writes it; an editor that re-saved the file
// as UTF-8 made it two, which changes nothing else.
bool IsHeader(std::string_view line) {
    if (!line.starts_with(kHeaderBefore))
        return false;
    line.remove_prefix(kHeaderBefore.size());
    if (line.starts_with("\xB0"))
        line.remove_prefix(1);
    else if (line.starts_with("\xC2\xB0"))
        line.remove_prefix(2);
    else
        return false;
    // The rest must match exactly, so trailing spaces or a missing final semicolon refuse the
    // file.
    return line == kHeaderAfter;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only unsigned digits with optional spaces around them. At most nine digits keeps the value below
// 10^9, so int cannot overflow: " 12 " gives 12, "007" gives 7, and "" or "1.5" give nothing.
std::optional<int> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12; ParseDateLine checks that before calling.
    return month == 2 && leap ? 29 : days[month - 1];
}

// "dd mm yyyy;h:mm:s;" where ":" is whatever time separator the writer's locale had.
bool ParseDateLine(std::string_view line, DateTime* when) {
    const std::size_t semi = line.find(';');
    // The first ';' must come right after the ten-character date, and the line must end in ';'.
    if (semi != 10 || line.size() < 13 || line.back() != ';')
        return false;
    const std::string_view date = line.substr(0, 10);
    if (date[2] != ' ' || date[5] != ' ')
        return false;
    const auto day = WholeNumber(date.substr(0, 2));
    const auto month = WholeNumber(date.substr(3, 2));
    const auto year = WholeNumber(date.substr(6, 4));
    if (!day || !month || !year || *month < 1 || *month > 12 || *day < 1 ||
        *day > DaysInMonth(*year, *month))
        return false;

    // Drops the date, its ';' and the final ';': a line ending ";7:05:3;" leaves "7:05:3".
    std::string_view time = line.substr(11, line.size() - 12);
    int parts[3] = {};
    std::string_view separator;
    // Three runs of one or two digits with non-digit runs between them. The second separator must
    // equal the first, so "7:05.3" is refused while "7.05.3" passes.
    for (int k = 0; k < 3; ++k) {
        std::size_t n = 0;
        while (n < time.size() && IsDigit(time[n]))
            ++n;
        const auto value = WholeNumber(time.substr(0, n));
        // An empty run, with no digit where one is expected, also fails here through WholeNumber.
        if (!value || n > 2)
            return false;
        parts[k] = *value;
        time.remove_prefix(n);
        if (k == 2)
            break;
        std::size_t s = 0;
        while (s < time.size() && !IsDigit(time[s]) && time[s] != ';')
            ++s;
        if (s == 0 || (k == 1 && time.substr(0, s) != separator))
            return false;
        separator = time.substr(0, s);
        time.remove_prefix(s);
    }
    // Characters left after the seconds, an hour over 23, or a minute or second over 59 refuse the
    // line.
    if (!time.empty() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return false;
    *when = {*year, *month, *day, parts[0], parts[1], parts[2]};
    return true;
}

// The load is written with exactly one decimal, so the character before its last digit is
// the writer's decimal separator.
std::optional<char> DecimalPointOf(std::string_view load) {
    // The load must end in digit, separator, digit: "60.0" gives '.', "60,0" gives ','. "600" and
    // "-6" give nothing.
    if (load.size() < 3 || !IsDigit(load.back()) || !IsDigit(load[load.size() - 3]))
        return std::nullopt;
    const char c = load[load.size() - 2];
    if (IsDigit(c) || c == ' ' || c == '-' || c == '+')
        return std::nullopt;
    return c;
}

}  // namespace

std::optional<RepetitionsFile> ParseRepetitionsFile(std::string_view text, std::string* reason) {
    std::vector<std::string_view> lines = SplitLines(text);
    // Trailing empty lines, such as the one a final line break leaves, are ignored.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();

    RepetitionsFile file;
    if (lines.empty()) {
        Fail(reason, "empty file");
        return std::nullopt;
    }
    if (!ParseDateLine(lines[0], &file.written)) {
        Fail(reason, AtLine(1, "not the date and time of a repetitions file"));
        return std::nullopt;
    }
    if (lines.size() < 2 || !IsHeader(lines[1])) {
        Fail(reason, AtLine(2, "not the header of a repetitions file"));
        return std::nullopt;
    }
    if (lines.size() < 3) {
        Fail(reason, "no repetitions");
        return std::nullopt;
    }

    std::string loadText;
    TextLocale locale;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::size_t lineNo = i + 1;
        std::string_view rest = lines[i];
        if (rest.empty() || rest.back() != ';') {
            Fail(reason, AtLine(lineNo, "does not end in \";\""));
            return std::nullopt;
        }
        // Only the final ';' is stripped, so a note that holds semicolons keeps them.
        rest.remove_suffix(1);
        // Seventeen fields, then the note, which may hold semicolons of its own.
        std::array<std::string_view, 17> fields;
        // Each field ends at the next ';'; a line with fewer than seventeen is refused before any
        // field is used.
        for (std::string_view& field : fields) {
            const std::size_t semi = rest.find(';');
            if (semi == std::string_view::npos) {
                Fail(reason, AtLine(lineNo, "too few fields"));
                return std::nullopt;
            }
            field = rest.substr(0, semi);
            rest.remove_prefix(semi + 1);
        }
        RepetitionLine row;
        row.note = std::string(rest);

        if (i == 2) {
            file.athlete = std::string(fields[0]);
            file.exercise = std::string(fields[1]);
            loadText = std::string(fields[2]);
            const auto point = DecimalPointOf(fields[2]);
            // The load is parsed with the separator it revealed; a negative load is refused as
            // well.
            const auto load = point ? ParseNumber(fields[2], TextLocale{*point}) : std::nullopt;
            if (!load || *load < 0) {
                Fail(reason, AtLine(lineNo, "the load is not a number"));
                return std::nullopt;
            }
            locale.decimalPoint = *point;
            file.decimalPoint = *point;
            file.loadKg = *load;
        } else if (fields[0] != file.athlete || fields[1] != file.exercise ||
                   fields[2] != loadText) {
            Fail(reason, AtLine(lineNo, "another athlete, exercise or load than line 3"));
            return std::nullopt;
        }
        const auto number = WholeNumber(fields[3]);
        if (!number || *number != static_cast<int>(i) - 1) {
            Fail(reason, AtLine(lineNo, "repetition number out of sequence"));
            return std::nullopt;
        }
        row.number = *number;
        // fields[4] to fields[16] fill the columns in RepetitionColumn order; the reason names
        // fields from 1, so fields[4] is field 5.
        for (int c = 0; c < kRepetitionColumns; ++c) {
            const std::string_view field = fields[static_cast<std::size_t>(4 + c)];
            const auto value = ParseNumber(field, locale);
            if (!value) {
                Fail(reason, AtLine(lineNo, "field " + std::to_string(5 + c) + " is not a number"));
                return std::nullopt;
            }
            row.values[static_cast<std::size_t>(c)] = *value;
            row.texts[static_cast<std::size_t>(c)] = std::string(field);
        }
        file.lines.push_back(std::move(row));
    }
    return file;
}

std::optional<RepetitionsFile> ReadRepetitionsFile(const std::string& path, std::string* reason) {
    // Opened in binary, so the size tellg reports is the byte count read below.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(reason, std::strerror(errno));
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives −1 when the size cannot be found.
    if (size < 0) {
        Fail(reason, "cannot be read");
        return std::nullopt;
    }
    // The size is checked before any memory is set aside for the text.
    if (size > kLargestFile) {
        Fail(reason, "too large for a repetitions file");
        return std::nullopt;
    }
    in.seekg(0);
    // The whole file is read in one call; a short read fails.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), size)) {
        Fail(reason, "cannot be read");
        return std::nullopt;
    }
    return ParseRepetitionsFile(text, reason);
}

}  // namespace tavrix
