#pragma once

// The set-up stores on disk: the lists file (the entries of the set-up dialog's lists) and an
// athlete's configuration file (the list positions last confirmed and the athlete's folder).
// One value a line, CR LF, whole numbers line-printed (" 8 ", "-1 "), entries as they are.
// Readers take a line's text as the field, so commas, quotes and leading blanks in an entry
// survive; a line break inside an entry is written as a blank.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrix {

inline constexpr int kSetupRows = 9;  // rows 0 to 8 of the set-up dialog
inline constexpr int kListPositions = 11;
inline constexpr const char* kConfigSignature = "mazo_cfg";
inline constexpr const char* kConfigNotCompatible = "File not compatible!";

using SetupLists = std::array<std::vector<std::string>, kSetupRows>;
using ListPositions = std::array<std::int32_t, kListPositions>;

// The lists file: " 8 ", then for rows 0 and 2 to 8 the entry count less one and the entries.
// Row 1 (the athletes) lives in the folder tree, not here.
std::string ListsFileText(const SetupLists& lists);
bool SaveListsFile(const std::string& path, const SetupLists& lists, std::string* error);

// Appends the entries read to `lists`, row by row. On a malformed or unreadable file returns
// false with the reason; what was read before the fault stays in `lists`.
bool ReadListsFile(const std::string& path, SetupLists& lists, std::string* error);

std::string ConfigFileText(const ListPositions& positions, const std::string& athleteDir);
bool SaveConfigFile(const std::string& path, const ListPositions& positions,
                    const std::string& athleteDir, std::string* error);

enum class ConfigRead { Ok, NotCompatible, Failed };

// Reads a configuration file into `positions` and `athleteDir`. NotCompatible leaves both
// untouched; Failed (with the reason) keeps what was read before the fault.
ConfigRead ReadConfigFile(const std::string& path, ListPositions& positions,
                          std::string& athleteDir, std::string* error);

}  // namespace tavrix
