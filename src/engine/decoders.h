#pragma once

// The board's sample records, turned into positions (mm) and periods (ms) with the scales of
// the connected board.
//
// Serial: a block is input-length bytes of 6-byte records: position count (int16 LE), period
// count (int32 LE). HID: an input report in a 65-byte buffer (report ID at index 0) holds
// eight 8-byte records; record i has its position count at 8i+2 and its period at 8i+4.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/model.h"
#include "engine/text_format.h"

namespace tavrix {

inline constexpr int kMaxBlockRecords = 8;
inline constexpr std::size_t kSerialRecordBytes = 6;
inline constexpr std::size_t kSerialBlockBytes = 12;  // input length during an acquisition
inline constexpr std::size_t kHidBufferBytes = 65;
inline constexpr std::size_t kHidReportBytes = 64;  // what follows the report ID
inline constexpr int kHidRecordsPerReport = 8;

using HidReportBuffer = std::array<std::uint8_t, kHidBufferBytes>;

// The hand-over from a transport to block processing: samples 0 to LastIndex. Elements past
// LastIndex are not initialised: a block is made thousands of times a second.
struct SampleBlock {
    std::int16_t LastIndex = -1;
    std::array<double, kMaxBlockRecords> Positions;  // mm
    std::array<float, kMaxBlockRecords> Periods;     // ms, signed: positive upwards
    int size() const { return LastIndex + 1; }
};

// Position of a count: the product is a single (the scale is one), kept as a double.
inline double PositionOfCount(std::int16_t count, float positionScale) {
    return static_cast<double>(static_cast<float>(count) * positionScale);
}

// Period of a tick count: computed in double, stored as a single.
inline float PeriodOfTicks(std::int32_t ticks, float periodScale) {
    return static_cast<float>(static_cast<double>(periodScale) * ticks);
}

// Decodes whole 6-byte records (at most kMaxBlockRecords); trailing bytes of a partial
// record are ignored.
SampleBlock DecodeSerialBlock(std::span<const std::uint8_t> bytes, const LinkState& link);

// Decodes the eight records of an input report.
SampleBlock DecodeHidReport(const HidReportBuffer& buffer, const LinkState& link);

// The header's live shift: "Shift(cm)=  " and the position in cm, whole over serial, one
// decimal over HID.
std::string SerialShiftText(double positionMm, const TextLocale& locale);
std::string HidShiftText(double positionMm, const TextLocale& locale);

}  // namespace tavrix
