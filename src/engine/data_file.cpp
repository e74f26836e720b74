/*
 * Reads a saved data file whole into memory and walks it with a small splitter that breaks fields
 * at commas and line ends. The first field must equal the signature, and the second is the
 * sampling time, rounded to a whole number. Each later field is only counted while it parses as a
 * number in the C locale. The first field that does not parse stops the count and flags the
 * result.
 */
#include "engine/data_file.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/text_format.h"

namespace tavrix {

namespace {

// Splits a text into fields at commas and line ends, a quoted field kept whole.
class FieldReader {
  public:
    explicit FieldReader(std::string text) : text_(std::move(text)) {}

    std::optional<std::string> Next() {
        // Only blanks and tabs are skipped before a field. A line end is a separator, so an empty
        // line yields an empty field, which then fails to parse as a number.
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
        if (pos_ >= text_.size())
            return std::nullopt;
        std::string field;
        // A quoted field runs to the next quote, with no escaping; an unclosed quote takes the
        // rest of the text. Whatever follows the closing quote, up to the separator, is dropped.
        if (text_[pos_] == '"') {
            const auto close = text_.find('"', pos_ + 1);
            const auto end = close == std::string::npos ? text_.size() : close;
            field = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = close == std::string::npos ? text_.size() : close + 1;
            SkipToSeparator();
        } else {
            const auto end = text_.find_first_of(",\r\n", pos_);
            field = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
            // Trailing blanks are trimmed, so "12 ," reads as "12".
            while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
                field.pop_back();
            pos_ = end == std::string::npos ? text_.size() : end;
        }
        SkipSeparator();
        return field;
    }

  private:
    void SkipToSeparator() {
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' &&
               text_[pos_] != '\n')
            ++pos_;
    }
    void SkipSeparator() {
        if (pos_ >= text_.size())
            return;
        if (text_[pos_] == ',') {
            ++pos_;
        } else if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
        } else if (text_[pos_] == '\n') {
            ++pos_;
        }
    }

    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace

DataFileContents ReadDataFile(const std::string& path) {
    DataFileContents result;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return result;
    std::ostringstream all;
    all << in.rdbuf();
    FieldReader fields(all.str());

    auto signature = fields.Next();
    // An empty file, or one holding only blanks, gives no field and stays Unreadable.
    if (!signature)
        return result;
    if (*signature != kDataFileSignature) {
        result.status = DataFileContents::Status::NotCompatible;
        return result;
    }
    result.status = DataFileContents::Status::Read;

    const TextLocale c = TextLocale::C();
    auto field = fields.Next();
    // A file holding the signature alone is Read, with no sampling time and no values.
    if (!field)
        return result;
    auto time = ParseNumber(*field, c);
    // A time outside the int32 range stops the read instead of overflowing the cast: 1e10 is
    // refused, 12.6 becomes 13.
    if (!time || std::fabs(*time) > 2147483647.0) {
        result.stoppedEarly = true;
        return result;
    }
    result.samplingTime = static_cast<std::int32_t>(std::nearbyint(*time));

    while ((field = fields.Next())) {
        if (!ParseNumber(*field, c)) {
            result.stoppedEarly = true;
            break;
        }
        ++result.values;
    }
    return result;
}

}  // namespace tavrix
