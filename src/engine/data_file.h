#pragma once

// Saved data files of the program's own kind: the signature "mazo01", the board's sampling
// time in hundredths of a second, then sample values. Fields are separated by commas or line
// ends; blanks before a field are skipped.

#include <cstdint>
#include <optional>
#include <string>

namespace tavrix {

inline constexpr const char* kDataFileSignature = "mazo01";
inline constexpr const char* kDataFileNotCompatible = " File non compatibile!";

struct DataFileContents {
    enum class Status {
        Unreadable,     // the file could not be opened or held no first field
        NotCompatible,  // the first field is not the signature
        Read,           // the signature matched; the fields below were read as far as they went
    };
    Status status = Status::Unreadable;
    std::optional<std::int32_t> samplingTime;  // when field 2 was a whole number
    std::size_t values = 0;                    // sample values read after it
    bool stoppedEarly = false;                 // a field could not be read as its type
};

DataFileContents ReadDataFile(const std::string& path);

}  // namespace tavrix
