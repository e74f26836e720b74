/*
 * Packs board records into the little-endian bytes each link carries. A serial record takes six
 * bytes. An HID report body has eight fixed 8-byte slots, and the slots with no record are padded.
 */
#include "simulation/record_encoding.h"

#include <cassert>

namespace tavrix::sim {

namespace {

// The value is cast to unsigned first so the shifts act on its two's-complement bits; for example,
// -2 is written as FE FF.
void PutInt16LE(std::uint8_t* p, std::int16_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutInt32LE(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace

SerialRecordBytes EncodeSerialRecord(const BoardRecord& record) {
    SerialRecordBytes bytes{};
    PutInt16LE(bytes.data(), record.positionCount);
    PutInt32LE(bytes.data() + 2, record.periodTicks);
    return bytes;
}

HidReportData EncodeHidReport(std::span<const BoardRecord> records) {
    assert(records.size() <= kHidRecordsPerReport);
    HidReportData data{};
    // Padding slots repeat the last real position, so a reader sees the load held still there. An
    // empty span pads with position 0.
    std::int16_t lastPosition = records.empty() ? 0 : records.back().positionCount;
    for (std::size_t i = 0; i < kHidRecordsPerReport; ++i) {
        const bool present = i < records.size();
        // Buffer index 8i + 2 is data index 8i + 1.
        std::uint8_t* field = data.data() + 8 * i + 1;
        PutInt16LE(field, present ? records[i].positionCount : lastPosition);
        PutInt32LE(field + 2, present ? records[i].periodTicks : 0);
    }
    return data;
}

}  // namespace tavrix::sim
