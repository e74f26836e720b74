/*
 * Tests the reply helpers, the board-type scale table and the two record decoders, which turn raw
 * link bytes into a SampleBlock of scaled positions and periods. Each decoder takes its scales
 * from a LinkState, so the same bytes give other periods once PeriodScale changes; LastIndex is
 * the index of the last record, from zero.
 */
#include "engine/decoders.h"

#include <gtest/gtest.h>

#include "engine/board.h"
#include "engine/bytes.h"

namespace tavrix {
namespace {

// BitValue gives 0 or 1 per bit, so summing it over bits 0 to 15 of 0x0007 counts its three set
// bits.
TEST(ByteHelpers, ReadTheBoardsReplies) {
    int sum = 0;
    for (std::int16_t n = 0; n <= 15; ++n)
        sum += BitValue(0x0007, n);
    EXPECT_EQ(sum, 3);
    EXPECT_TRUE(BitIsSet(0x0004, 2));
    EXPECT_FALSE(BitIsSet(0x0004, 1));
    EXPECT_TRUE(BitIsSet(static_cast<std::int32_t>(0x80000000u), 31));
    EXPECT_EQ(BytesToWord(0x64, 0x00), 100);
    EXPECT_EQ(BytesToWord(0xFF, 0xFF), 65535);
    const std::uint8_t yes[] = {'?', 'Y', 'E', 'S'};
    EXPECT_EQ(BytesToString(yes), "?YES");
}

// Types 1 to 3 each carry their own scales; the unknown types shown get the type-3 scales with
// recognised false, so a caller still has usable values.
TEST(BoardTypes, FixTheScales) {
    struct Case {
        int type;
        float position, period;
        bool recognised;
    } cases[] = {
        {1, 1.288f, 0.0002f, true},      {2, 1.0f, 0.0002f, true},
        {3, 1.0f, 0.0000833333f, true},  {0, 1.0f, 0.0000833333f, false},
        {7, 1.0f, 0.0000833333f, false}, {255, 1.0f, 0.0000833333f, false},
    };
    for (const auto& c : cases) {
        const BoardScales s = ScalesForBoardType(c.type);
        EXPECT_EQ(s.PositionScale, c.position) << c.type;
        EXPECT_EQ(s.PeriodScale, c.period) << c.type;
        EXPECT_EQ(s.recognised, c.recognised) << c.type;
    }
}

TEST(SerialDecoder, DecodesSignedLittleEndianRecords) {
    LinkState link;
    link.PositionScale = 1.0f;
    link.PeriodScale = 0.0002f;
    // Count -200 with 5000 ticks, then count 1000 with -5000 ticks (moving down).
    const std::uint8_t bytes[] = {0x38, 0xFF, 0x88, 0x13, 0x00, 0x00,
                                  0xE8, 0x03, 0x78, 0xEC, 0xFF, 0xFF};
    // Six bytes make one record, so twelve give two; with PeriodScale 0.0002 the 5000 ticks become
    // 1.0, and the sign of the ticks carries into the period.
    const SampleBlock b = DecodeSerialBlock(bytes, link);
    ASSERT_EQ(b.LastIndex, 1);
    EXPECT_EQ(b.Positions[0], -200.0);
    EXPECT_FLOAT_EQ(b.Periods[0], 1.0f);
    EXPECT_EQ(b.Positions[1], 1000.0);
    EXPECT_FLOAT_EQ(b.Periods[1], -1.0f);
    // The serial shift text shows the count divided by ten with no decimals: -200 becomes -20.
    EXPECT_EQ(SerialShiftText(b.Positions[0], TextLocale::C()), "Shift(cm)=  -20");

    link.PeriodScale = ScalesForBoardType(3).PeriodScale;
    // Only the scale changes: 5000 ticks times 0.0000833333 give 0.4166665.
    EXPECT_NEAR(DecodeSerialBlock(bytes, link).Periods[0], 0.4166665, 1e-6);
}

TEST(SerialDecoder, TakesWholeRecordsOnly) {
    const std::uint8_t bytes[] = {1, 0, 1, 0, 0, 0, 2, 0, 1};
    const SampleBlock b = DecodeSerialBlock(bytes, LinkState{});
    // Nine bytes hold one whole record and three left over, which are dropped, so LastIndex 0
    // means a single record.
    EXPECT_EQ(b.LastIndex, 0);
}

TEST(HidDecoder, DecodesEightRecordsOfAnInputReport) {
    LinkState link;  // type 1 scales
    HidReportBuffer buffer{};
    for (int i = 0; i < 8; ++i) {
        buffer[8 * i + 2] = static_cast<std::uint8_t>(i);  // count i
        buffer[8 * i + 4] = 0x88;                          // 5000 ticks
        buffer[8 * i + 5] = 0x13;
    }
    buffer[8 * 7 + 2] = 0xE8;  // record 7: count 1000
    buffer[8 * 7 + 3] = 0x03;
    buffer[64] = 0xFF;  // not part of any record
    // Each of the eight records takes eight bytes from the start of the buffer, count at offsets 2
    // and 3 and ticks at 4 and 5, so byte 64 is read by none.
    const SampleBlock b = DecodeHidReport(buffer, link);
    ASSERT_EQ(b.LastIndex, 7);
    for (int i = 0; i < 7; ++i) {
        // Positions are the count times PositionScale, 1.288 here, worked in float before widening
        // to double: count 1000 gives 1288.
        EXPECT_EQ(b.Positions[i], static_cast<double>(static_cast<float>(i) * 1.288f));
        EXPECT_FLOAT_EQ(b.Periods[i], 1.0f);
    }
    EXPECT_NEAR(b.Positions[7], 1288.0, 1e-3);
    // The HID text shows tenths: 1288 prints as 128.8, and -4.0 as -0,4 with the locale's decimal
    // comma.
    EXPECT_EQ(HidShiftText(b.Positions[7], TextLocale::C()), "Shift(cm)=  128.8");
    TextLocale comma;
    comma.decimalPoint = ',';
    EXPECT_EQ(HidShiftText(-4.0, comma), "Shift(cm)=  -0,4");
}

}  // namespace
}  // namespace tavrix
