#pragma once

// The bytes of the board's records on each link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "simulation/record_source.h"

namespace tavrix::sim {

inline constexpr std::size_t kSerialRecordSize = 6;
inline constexpr std::size_t kHidReportDataSize = 64;  // an input report after its report ID
inline constexpr std::size_t kHidRecordsPerReport = 8;

using SerialRecordBytes = std::array<std::uint8_t, kSerialRecordSize>;
using HidReportData = std::array<std::uint8_t, kHidReportDataSize>;

// Position count (int16 LE), then period (int32 LE).
SerialRecordBytes EncodeSerialRecord(const BoardRecord& record);

// The 64 data bytes of an input report holding up to eight records. In the 65-byte buffer
// whose index 0 is the report ID, record i sits at indices 8i to 8i+7 with its position
// count at 8i+2 and its period at 8i+4; the data bytes are buffer indices 1 to 64. Missing
// records repeat the last position with period 0; unused bytes are 0.
HidReportData EncodeHidReport(std::span<const BoardRecord> records);

}  // namespace tavrix::sim
