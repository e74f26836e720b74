/*
 * Decodes serial bytes and HID reports into sample blocks. Each record's little-endian position
 * and period counts are read and scaled with the link's current scales. It also formats the live
 * shift text in centimetres.
 */
#include "engine/decoders.h"

#include <algorithm>

#include "engine/bytes.h"

namespace tavrix {

SampleBlock DecodeSerialBlock(std::span<const std::uint8_t> bytes, const LinkState& link) {
    SampleBlock block;
    // The record count is capped at the block's eight slots. With fewer than 6 bytes it is 0, and
    // LastIndex -1 marks an empty block.
    const auto records = std::min<std::size_t>(bytes.size() / kSerialRecordBytes, kMaxBlockRecords);
    for (std::size_t i = 0; i < records; ++i) {
        const std::uint8_t* r = bytes.data() + kSerialRecordBytes * i;
        block.Positions[i] = PositionOfCount(ReadInt16LE(r), link.PositionScale);
        block.Periods[i] = PeriodOfTicks(ReadInt32LE(r + 2), link.PeriodScale);
    }
    block.LastIndex = static_cast<std::int16_t>(records) - 1;
    return block;
}

SampleBlock DecodeHidReport(const HidReportBuffer& buffer, const LinkState& link) {
    SampleBlock block;
    for (std::size_t i = 0; i < kHidRecordsPerReport; ++i) {
        const std::uint8_t* r = buffer.data() + 8 * i;
        block.Positions[i] = PositionOfCount(ReadInt16LE(r + 2), link.PositionScale);
        block.Periods[i] = PeriodOfTicks(ReadInt32LE(r + 4), link.PeriodScale);
    }
    block.LastIndex = kHidRecordsPerReport - 1;
    return block;
}

std::string SerialShiftText(double positionMm, const TextLocale& locale) {
    // Millimetres are divided by 10 for centimetres: 1234 mm reads "123" over serial and "123.4"
    // over HID.
    return "Shift(cm)=  " + FormatFixed(positionMm / 10, 0, locale);
}

std::string HidShiftText(double positionMm, const TextLocale& locale) {
    return "Shift(cm)=  " + FormatFixed(positionMm / 10, 1, locale);
}

}  // namespace tavrix
