#pragma once

// What a set was, as the coach says after it: its type, how hard it felt (RPE or repetitions in
// reserve) and free tags. It is kept on the set line of the set file in the named columns
// "SetType", "RPE", "RIR" and "Tags", after the columns already there, so every reader that
// takes columns by header name reads old and new files alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrix {

enum class SetType { None, WarmUp, Test, Work };

// "warm-up", "test", "work"; "" for None.
const char* SetTypeText(SetType type);
// The reverse, case-insensitive; nothing for a text that names no type ("" is None).
std::optional<SetType> ParseSetType(std::string_view text);

struct SetAnnotation {
    SetType type = SetType::None;
    std::optional<double> rpe;  // 1 to 10 by halves
    std::optional<int> rir;     // repetitions in reserve, 0 to 30
    std::string tags;           // free words, separated by spaces

    bool Empty() const { return type == SetType::None && !rpe && !rir && tags.empty(); }
    // Whether the tags hold `word` as a whole word, case-insensitive.
    bool HasTag(std::string_view word) const;
    bool operator==(const SetAnnotation&) const = default;
};

// 1 to 10 in steps of a half.
bool ValidRpe(double rpe);
bool ValidRir(int rir);
// The tags as they are kept: line breaks and tabs become spaces, runs of spaces one space,
// no space at either end.
std::string CleanTags(std::string_view tags);

// A "RPE" or "RIR" field: empty, or a number with "." or "," as its decimal point. Nothing for a
// field that is not a valid figure; `empty` says the field was empty.
std::optional<double> ParseRpeField(std::string_view text, bool* empty);
std::optional<int> ParseRirField(std::string_view text, bool* empty);

// The fields of one ";"-separated line. A field that starts with a double quote runs to the
// closing quote, with "" for a quote inside, so it can hold ";".
std::vector<std::string> SplitFields(std::string_view line);
// A field as written: quoted when it holds ";" or a double quote, otherwise as it is.
std::string QuoteField(std::string_view field);

// A set file as columns by name: its header and the fields of its set line.
struct SetFileLine {
    std::vector<std::string> header;
    std::vector<std::string> fields;  // as many as the header
    // The field of a column, "" when the file has no such column.
    std::string Field(std::string_view column) const;
};

// Reads the header and the "Set" line of a set file's text; nothing, with the reason, when
// there is no header or no set line. A set line of a file whose last column is "Notes" and that
// holds more fields than the header (notes written with a ";" by earlier versions) keeps the
// extra fields in the notes.
std::optional<SetFileLine> ParseSetFileLine(std::string_view text, std::string* reason);
std::optional<SetFileLine> ReadSetFileLine(const std::string& path, std::string* reason);

SetAnnotation AnnotationOf(const SetFileLine& line);

// Puts the annotation on the set line of the set file's text, adding the four columns to the
// header when they are missing and leaving every other line and column as it was. Numbers take
// the decimal point the set line's figures use. Nothing, with the reason, when the text is not
// a set file.
std::optional<std::string> AnnotateSetFileText(std::string_view text,
                                               const SetAnnotation& annotation,
                                               std::string* reason);
// The same on a file, replaced atomically; false with the reason when it cannot be read or
// written.
bool AnnotateSetFile(const std::string& path, const SetAnnotation& annotation, std::string* reason);

}  // namespace tavrix
