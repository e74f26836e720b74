/*
 * Reads and rewrites the set line of a set file so that a coach's annotation (set type, RPE, RIR
 * and tags) is kept in named columns of that line. LinesOf splits the text into lines, and
 * ParseLines finds the header and the last "Set" line. SplitFields, QuoteField and JoinFields
 * split fields and join them again so that ";" and double quotes survive a round trip.
 * AnnotationOf turns a parsed line into a SetAnnotation and leaves out any field that does not
 * read, while AnnotateSetFileText writes the four values back and adds any missing columns.
 * AnnotateSetFile chains ReadWhole, the text rewrite and an atomic write, and stops at the first
 * step that fails with its reason.
 */
#include "engine/set_annotation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/atomic_file.h"

namespace tavrix {

namespace {

// Column names that ColumnOf looks up in the header; they must match the header text exactly, case
// included.
constexpr const char* kTypeColumn = "SetType";
constexpr const char* kRpeColumn = "RPE";
constexpr const char* kRirColumn = "RIR";
constexpr const char* kTagsColumn = "Tags";
constexpr const char* kNotesColumn = "Notes";
// A set file holds a line a repetition and one for the set: anything near this is not one.
constexpr std::size_t kMaxSetFileBytes = 4 * 1024 * 1024;

// Each byte goes through unsigned char so that bytes above 127 never reach std::tolower as
// negative values; the current C locale decides which bytes change.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips only spaces and tabs from both ends and keeps any other whitespace; the result views the
// same characters, so it must not outlive text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A number of at most a few digits with "." or "," before its decimals.
std::optional<double> ParseSmallNumber(std::string_view text) {
    // Text longer than eight characters is refused before any digit is read, which keeps whole far
    // within what a double holds exactly.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    // scale is 0 while the integer part is read and then becomes the place value of the next
    // decimal; it never returns to 0, so a second separator falls through to the refusal. For
    // example, "7,5" gives whole 7, then scale 0.1, then 7.5.
    double whole = 0, scale = 0;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0)
                whole = whole * 10 + (c - '0');
            else {
                whole += (c - '0') * scale;
                scale /= 10;
            }
        } else if ((c == '.' || c == ',') && scale == 0) {
            scale = 0.1;
        } else {
            return std::nullopt;
        }
    }
    // A separator alone, such as ".", has no digit and yields nothing; "5." reads as 5 and ".5" as
    // 0.5.
    return digits ? std::optional<double>(whole) : std::nullopt;
}

// The lines of a text without their ends; `crlf` says whether they ended with CR LF.
std::vector<std::string> LinesOf(std::string_view text) {
    // Lines are cut at each LF and a trailing CR is dropped, so LF and CR LF text read alike. A
    // final line end adds no empty line, an empty line in between is kept, and empty text gives no
    // lines.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(at, end - at));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// Returns header.size() when the column is missing; callers use it both as the not-found test and
// as the index an appended column would take.
std::size_t ColumnOf(const std::vector<std::string>& header, std::string_view column) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == column)
            return i;
    }
    return header.size();
}

// The header and set line of a set file's lines, and the index of the set line.
std::optional<SetFileLine> ParseLines(const std::vector<std::string>& lines, std::size_t* setLine,
                                      std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (lines.empty() || lines[0].empty())
        return fail("no header");
    SetFileLine result;
    result.header = SplitFields(lines[0]);
    // The header needs at least two fields with "Rep" first, the first column of kSetHeader.
    if (result.header.size() < 2 || result.header[0] != "Rep")
        return fail("line 1: not the header of a set file");
    for (std::size_t i = lines.size(); i-- > 1;) {
        if (!lines[i].starts_with("Set;") && lines[i] != "Set")
            continue;
        std::vector<std::string> fields = SplitFields(lines[i]);
        const std::size_t notes = ColumnOf(result.header, kNotesColumn);
        // This only applies when Notes is the last header column; otherwise extra fields are cut
        // by the resize below. For example, a nine-column header with Notes at index 8 and a set
        // line of eleven fields "…;a;b;c" gives the notes "a;b;c".
        if (fields.size() > result.header.size() && notes + 1 == result.header.size()) {
            // Notes written before they were quoted: everything after the column before them.
            std::string joined = fields[notes];
            for (std::size_t k = notes + 1; k < fields.size(); ++k)
                joined += ';' + fields[k];
            fields.resize(notes);
            fields.push_back(std::move(joined));
        }
        // Resizing pads a short line with empty fields or cuts a long one, so fields always
        // matches header in length; AnnotateSetFileText relies on this when it indexes fields by
        // header position.
        fields.resize(result.header.size());
        result.fields = std::move(fields);
        if (setLine)
            *setLine = i;
        return result;
    }
    return fail("no set line");
}

// Each field is quoted only when QuoteField requires it, so SplitFields reads the joined line back
// into the same fields.
std::string JoinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ';';
        line += QuoteField(fields[i]);
    }
    return line;
}

// Rounds to the nearest half and writes the integer part, plus the decimal point and "5" for an
// odd half. For example, 7.4 gives 15 halves and "7,5" with a comma, and 8.1 gives 16 halves and
// "8".
std::string FormatRpe(double rpe, char decimalPoint) {
    const long long halves = std::llround(rpe * 2);
    std::string text = std::to_string(halves / 2);
    if (halves % 2)
        text += std::string(1, decimalPoint) + "5";
    return text;
}

}  // namespace

const char* SetTypeText(SetType type) {
    switch (type) {
        case SetType::WarmUp:
            return "warm-up";
        case SetType::Test:
            return "test";
        case SetType::Work:
            return "work";
        case SetType::None:
            break;
    }
    // None reaches this point, and so does any value outside the enumerators; both give "".
    return "";
}

// The text is trimmed, lowered and compared with each type's name. So "" or blanks give None, "
// Warm-Up " gives WarmUp, and any other text gives nothing.
std::optional<SetType> ParseSetType(std::string_view text) {
    const std::string name = Lower(Trimmed(text));
    for (SetType t : {SetType::None, SetType::WarmUp, SetType::Test, SetType::Work}) {
        if (name == SetTypeText(t))
            return t;
    }
    return std::nullopt;
}

bool SetAnnotation::HasTag(std::string_view word) const {
    // An empty or blank word counts as present in any tags.
    const std::string wanted = Lower(Trimmed(word));
    if (wanted.empty())
        return true;
    // The stream splits the tags on whitespace and each tag is compared whole, so "heavy" matches
    // "Heavy day" but not "heavyish".
    std::istringstream in(Lower(tags));
    for (std::string tag; in >> tag;) {
        if (tag == wanted)
            return true;
    }
    return false;
}

bool ValidRpe(double rpe) {
    // Values outside 1 to 10 fail first; the tolerance then lets halves through despite floating
    // rounding in rpe * 2, while 7.3 still fails.
    return rpe >= 1 && rpe <= 10 && std::fabs(rpe * 2 - std::round(rpe * 2)) < 1e-9;
}

bool ValidRir(int rir) {
    return rir >= 0 && rir <= 30;
}

// space marks pending whitespace but is only set once out holds something, and it is written only
// before the next kept character. Leading and trailing whitespace therefore vanish: " a \t b\n"
// gives "a b".
std::string CleanTags(std::string_view tags) {
    std::string out;
    bool space = false;
    for (char c : tags) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// empty must point to a flag and is written first, so a caller can tell an empty field from one
// that did not read, although both return nothing.
std::optional<double> ParseRpeField(std::string_view text, bool* empty) {
    text = Trimmed(text);
    *empty = text.empty();
    if (text.empty())
        return std::nullopt;
    const auto value = ParseSmallNumber(text);
    if (!value || !ValidRpe(*value))
        return std::nullopt;
    return value;
}

// Like ParseRpeField: empty must be non-null and is set before parsing.
std::optional<int> ParseRirField(std::string_view text, bool* empty) {
    text = Trimmed(text);
    *empty = text.empty();
    if (text.empty())
        return std::nullopt;
    const auto value = ParseSmallNumber(text);
    // The whole-number test runs before the cast, so "3,5" is refused rather than truncated to 3;
    // the eight-character limit keeps the value within int range.
    if (!value || *value != std::floor(*value) || !ValidRir(static_cast<int>(*value)))
        return std::nullopt;
    return static_cast<int>(*value);
}

// An empty line gives one empty field and a trailing ";" gives a trailing empty field, so outside
// quotes there is always one field more than there are separators.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::string field;
        // Only a quote at the very start opens a quoted field; a quote later in an unquoted field
        // stays a plain character.
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (at < line.size()) {
                if (line[at] == '"') {
                    // A doubled quote inside the quotes stands for one quote character and does
                    // not close the field.
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    // The closing quote is skipped and not kept in the field.
                    ++at;
                    break;
                }
                field += line[at++];
            }
            // Anything between the closing quote and the next ";" belongs to the field too.
            const std::size_t end = std::min(line.find(';', at), line.size());
            field.append(line.substr(at, end - at));
            at = end;
        } else {
            const std::size_t end = std::min(line.find(';', at), line.size());
            field.assign(line.substr(at, end - at));
            at = end;
        }
        fields.push_back(std::move(field));
        if (at >= line.size())
            break;
        ++at;  // the ";"
    }
    return fields;
}

// A field without ";" or a quote is written unchanged, so numbers and column names keep their
// text; in a quoted field each quote is doubled, so a"b becomes "a""b".
std::string QuoteField(std::string_view field) {
    if (field.find_first_of(";\"") == std::string_view::npos)
        return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string SetFileLine::Field(std::string_view column) const {
    const std::size_t i = ColumnOf(header, column);
    return i < fields.size() ? fields[i] : std::string();
}

// No set line index is asked for, since only the header and fields are returned.
std::optional<SetFileLine> ParseSetFileLine(std::string_view text, std::string* reason) {
    return ParseLines(LinesOf(text), nullptr, reason);
}

namespace {

// Reads at most one byte past the limit; getting that byte means the file is too large, and the
// rest is never read.
std::optional<std::string> ReadWhole(const std::string& path, std::string* reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (reason)
            *reason = "cannot be opened";
        return std::nullopt;
    }
    std::string text;
    text.resize(kMaxSetFileBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount is the number of bytes actually read, which shrinks the buffer to the file's length.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSetFileBytes) {
        if (reason)
            *reason = "too large for a set file";
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<SetFileLine> ReadSetFileLine(const std::string& path, std::string* reason) {
    const auto text = ReadWhole(path, reason);
    if (!text)
        return std::nullopt;
    return ParseSetFileLine(*text, reason);
}

SetAnnotation AnnotationOf(const SetFileLine& line) {
    SetAnnotation a;
    // A field that does not read is left out rather than taken for something it is not.
    a.type = ParseSetType(line.Field(kTypeColumn)).value_or(SetType::None);
    bool empty = false;
    // An RPE or RIR field that is blank or not a valid figure leaves the value empty.
    a.rpe = ParseRpeField(line.Field(kRpeColumn), &empty);
    a.rir = ParseRirField(line.Field(kRirColumn), &empty);
    a.tags = CleanTags(line.Field(kTagsColumn));
    return a;
}

std::optional<std::string> AnnotateSetFileText(std::string_view text,
                                               const SetAnnotation& annotation,
                                               std::string* reason) {
    // All lines are kept so that only the header and the set line are replaced; the rest are
    // written back as read.
    std::vector<std::string> lines = LinesOf(text);
    std::size_t setLine = 0;
    // setLine receives the set line's index within lines.
    auto parsed = ParseLines(lines, &setLine, reason);
    if (!parsed)
        return std::nullopt;
    // The figures of the set line say which decimal point the file uses.
    char decimalPoint = '.';
    // The scan covers the figures from column 1 up to Notes but not Notes itself, since a comma in
    // free text says nothing about numbers; the first comma found makes the decimal point ",".
    for (std::size_t i = 1; i < parsed->fields.size() && i < parsed->header.size(); ++i) {
        if (parsed->header[i] == kNotesColumn)
            break;
        if (parsed->fields[i].find(',') != std::string::npos) {
            decimalPoint = ',';
            break;
        }
    }
    // An absent RPE or RIR, type None and empty tags all give empty fields, which clear whatever
    // the file held in those columns.
    const std::pair<const char*, std::string> values[] = {
        {kTypeColumn, SetTypeText(annotation.type)},
        {kRpeColumn, annotation.rpe ? FormatRpe(*annotation.rpe, decimalPoint) : std::string()},
        {kRirColumn, annotation.rir ? std::to_string(*annotation.rir) : std::string()},
        {kTagsColumn, CleanTags(annotation.tags)},
    };
    for (const auto& [column, value] : values) {
        std::size_t i = ColumnOf(parsed->header, column);
        // A missing column is appended to the header and an empty field to the set line, so i, the
        // old header size, now indexes the new field. Columns are added in the order type, RPE,
        // RIR, tags.
        if (i == parsed->header.size()) {
            parsed->header.emplace_back(column);
            parsed->fields.emplace_back();
        }
        parsed->fields[i] = value;
    }
    // The header is rewritten because columns may have been added; plain column names pass through
    // QuoteField unchanged.
    lines[0] = JoinFields(parsed->header);
    lines[setLine] = JoinFields(parsed->fields);
    // Every output line ends with CR LF, the last one included, whatever line ends the input had.
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// The file is replaced only when reading and rewriting both succeed, and each failing step leaves
// its reason.
bool AnnotateSetFile(const std::string& path, const SetAnnotation& annotation,
                     std::string* reason) {
    const auto text = ReadWhole(path, reason);
    if (!text)
        return false;
    const auto annotated = AnnotateSetFileText(*text, annotation, reason);
    if (!annotated)
        return false;
    return WriteFileAtomically(path, *annotated, reason);
}

}  // namespace tavrix
