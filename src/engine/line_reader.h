#pragma once

// Reads a small text file of the program line by line (CR LF or LF ends).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrix {

// The lines of a text (CR LF or LF ends), without their ends; views into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

class LineReader {
  public:
    // False when the file cannot be read; `error` tells why.
    bool Load(const std::string& path, std::string* error);

    // The next line without its end; nothing at the end of the file.
    std::optional<std::string> Next();
    // The next line as a whole number (blanks around it skipped).
    std::optional<long long> NextWholeNumber();
    // The 1-based number of the line last asked for.
    std::size_t lineNumber() const { return next_ + (ended_ ? 1 : 0); }
    // True when the last read found no line left.
    bool ended() const { return ended_; }
    // Why the last read failed: "Input past end of file" or "Type mismatch", and where.
    std::string Fault(const std::string& fileKind) const;

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

}  // namespace tavrix
