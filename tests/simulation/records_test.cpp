#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "engine/acquisition_session.h"
#include "engine/board.h"
#include "engine/decoders.h"
#include "simulation/captures.h"
#include "simulation/record_encoding.h"
#include "simulation/record_source.h"

namespace tavrix::sim {
namespace {

SquatSet TwoSquats() {
    SquatSet set;
    set.reps = 2;
    set.depthMm = 450;
    set.concentricSpeed = 600;
    set.eccentricSpeed = 350;
    set.pauseTopS = 0.7;
    set.pauseBottomS = 0.4;
    set.restBeforeS = 2.0;
    return set;
}

LinkState LinkFor(int boardType, RecordLink link) {
    LinkState state;
    UseBoardScales(state, ScalesForBoardType(boardType));
    state.Kind = link == RecordLink::Serial ? LinkKind::Serial : LinkKind::Hid;
    return state;
}

// Decodes a capture the way the transports do: 12-byte serial blocks or 64-byte reports
// behind a report ID.
std::vector<SampleBlock> Decode(const std::vector<std::uint8_t>& capture, RecordLink link,
                                const LinkState& state) {
    std::vector<SampleBlock> blocks;
    const std::span<const std::uint8_t> bytes(capture);
    if (link == RecordLink::Serial) {
        for (std::size_t at = 0; at < bytes.size(); at += kSerialBlockBytes)
            blocks.push_back(DecodeSerialBlock(
                bytes.subspan(at, std::min(kSerialBlockBytes, bytes.size() - at)), state));
    } else {
        EXPECT_EQ(bytes.size() % kHidReportDataSize, 0u);
        for (std::size_t at = 0; at + kHidReportDataSize <= bytes.size();
             at += kHidReportDataSize) {
            HidReportBuffer buffer{};
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kHidReportDataSize,
                        buffer.begin() + 1);
            blocks.push_back(DecodeHidReport(buffer, state));
        }
    }
    return blocks;
}

struct RoundTripCase {
    int boardType;
    RecordLink link;
};

class CaptureRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Decoded positions follow the profile within one step and the engine's speeds follow the
// profile's speed while the load moves; the clock built from the periods keeps real time.
TEST_P(CaptureRoundTrip, DecodesToTheProfile) {
    const auto [boardType, link] = GetParam();
    const MotionProfile profile = MotionProfile::Squats(TwoSquats());
    const LinkState state = LinkFor(boardType, link);
    const auto capture = link == RecordLink::Serial ? SerialCapture(profile, boardType)
                                                    : HidCapture(profile, boardType);
    const auto blocks = Decode(capture, link, state);

    const double step = CountsPerRecord(link) * state.PositionScale;
    const double peak = std::numbers::pi / 2 * 600;
    double clock = 0;  // s, as ElapsedTime advances
    int compared = 0;
    double lowest = 0;
    double worstSpeedError = 0;
    for (const SampleBlock& block : blocks) {
        for (int i = 0; i < block.size(); ++i) {
            const double period = block.Periods[i] / 1000.0;
            clock += std::fabs(period);
            const double position = block.Positions[i];
            lowest = std::min(lowest, position);
            ASSERT_NEAR(position, profile.PositionAt(clock), step) << "at " << clock << " s";

            const double expected = profile.SpeedAt(clock - std::fabs(period) / 2);
            if (period != 0 && std::fabs(expected) > 0.3 * peak) {
                const double speed = SpeedOf(block.Periods[i], state);
                worstSpeedError =
                    std::max(worstSpeedError, std::fabs(speed - expected) / std::fabs(expected));
                ++compared;
            }
        }
    }
    EXPECT_LT(worstSpeedError, 0.01);
    EXPECT_GT(compared, link == RecordLink::Serial ? 100 : 600);
    EXPECT_NEAR(lowest, -450, step);
    // The periods account for the whole profile up to the last step, rests included: the
    // last step comes a few hundredths before the top is reached, ahead of the final pause.
    EXPECT_NEAR(clock, profile.Duration() - 0.7, 0.06);
}

INSTANTIATE_TEST_SUITE_P(
    BoardTypesAndLinks, CaptureRoundTrip,
    testing::Values(RoundTripCase{1, RecordLink::Serial}, RoundTripCase{2, RecordLink::Serial},
                    RoundTripCase{3, RecordLink::Serial}, RoundTripCase{1, RecordLink::Hid},
                    RoundTripCase{3, RecordLink::Hid}, RoundTripCase{7, RecordLink::Serial}),
    [](const testing::TestParamInfo<RoundTripCase>& info) {
        return "Type" + std::to_string(info.param.boardType) +
               (info.param.link == RecordLink::Serial ? "Serial" : "Hid");
    });

// The point of the simulation: a capture analysed by the engine gives back the set, every
// squat of it, the first one too. The values list keeps its phases between the speed
// thresholds.
TEST_P(CaptureRoundTrip, AnalysesAsTheRepetitionsOfTheSet) {
    const auto [boardType, link] = GetParam();
    SquatSet set = TwoSquats();
    set.reps = 4;
    const MotionProfile profile = MotionProfile::Squats(set);
    const LinkState state = LinkFor(boardType, link);
    const auto capture = link == RecordLink::Serial ? SerialCapture(profile, boardType)
                                                    : HidCapture(profile, boardType);

    TestParameters test;
    test.MinShiftMm = 100;
    struct : AnalysisDisplay {
        std::vector<FinishedRepetition> finished;
        void RepetitionFinished(const FinishedRepetition& r) override { finished.push_back(r); }
        void TimeGraphCleared() override {}
        void CursorsMoved(float, float) override {}
    } display;
    const TextLocale locale = TextLocale::C();
    AcquisitionSession acquisition(state, test, locale, display);
    acquisition.Begin();
    for (const SampleBlock& block : Decode(capture, link, state))
        acquisition.TakeBlock(block, 0, false);

    ASSERT_EQ(display.finished.size(), 4u);
    const double step = CountsPerRecord(link) * state.PositionScale;
    for (const FinishedRepetition& rep : display.finished) {
        SCOPED_TRACE(rep.number);
        const RepetitionRecord& r = acquisition.Repetitions()[static_cast<std::size_t>(rep.number)];
        // A bottom is seen a step or two into the lift, once the speed clears 20 mm/s.
        EXPECT_LE(r.ConcShift, 450);
        EXPECT_GE(r.ConcShift, 450 - 3 * step);
        EXPECT_NEAR(r.EccShift, -r.ConcShift, 1e-3);
        EXPECT_NEAR(r.ConcMaxSpeed, std::numbers::pi / 2 * 600, 0.01 * 942);
        EXPECT_NEAR(r.EccMaxSpeed, -std::numbers::pi / 2 * 350, 0.01 * 550);
        // The lift is timed without its slowest start, so it averages a little above the set.
        EXPECT_EQ(rep.concAvgSpeed, r.ConcAvgSpeed);
        EXPECT_GE(r.ConcAvgSpeed, 600);
        EXPECT_LE(r.ConcAvgSpeed, 1.15 * 600);
        // The lowering is timed from the top to the bottom the analysis saw, both pauses in;
        // the first one from the set's first movement.
        const double topPause = rep.number == 1 ? 0 : 0.7;
        EXPECT_NEAR(r.EccDuration, topPause + 450.0 / 350 + 0.4, 0.15);
    }
}

TEST(RecordSource, StepsByTheLinksCountsWithThePeriodSignedByDirection) {
    const MotionProfile profile = MotionProfile::Squats(TwoSquats());
    for (const RecordLink link : {RecordLink::Serial, RecordLink::Hid}) {
        const auto records = CaptureRecords(profile, 1, link);
        ASSERT_GT(records.size(), 10u);
        int steps = 0;
        for (std::size_t i = 1; i < records.size(); ++i) {
            const int change = records[i].positionCount - records[i - 1].positionCount;
            const std::int32_t period = records[i].periodTicks;
            if (period == 0) {
                EXPECT_EQ(change, 0);
                continue;
            }
            ++steps;
            EXPECT_EQ(std::abs(change), CountsPerRecord(link));
            EXPECT_EQ(change > 0, period > 0);
        }
        // Down 450 mm and back up, twice.
        EXPECT_NEAR(steps, 4 * 450 / 1.288 / CountsPerRecord(link), 4);
    }
}

TEST(RecordSource, SendsAnIdleRecordEveryTenthOfASecondAtRestUnlessSilent) {
    const MotionProfile profile = MotionProfile::Squats(TwoSquats());

    const auto records = CaptureRecords(profile, 2, RecordLink::Serial, IdleMode::Records);
    int idleDuringRest = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const double gap = records[i].time - (i == 0 ? 0 : records[i - 1].time);
        EXPECT_LE(gap, RecordSource::kIdleInterval + 1e-9) << "record " << i;
        if (records[i].time < 2.05) {
            EXPECT_EQ(records[i].periodTicks, 0);
            EXPECT_EQ(records[i].positionCount, 0);
            ++idleDuringRest;
        }
    }
    EXPECT_EQ(idleDuringRest, 20);  // 0.1 s to 2.0 s

    const auto silent = CaptureRecords(profile, 2, RecordLink::Serial, IdleMode::Silent);
    ASSERT_FALSE(silent.empty());
    EXPECT_GT(silent.front().time, 2.0);
    for (const BoardRecord& record : silent)
        EXPECT_NE(record.periodTicks, 0);
}

TEST(RecordSource, KeepsStreamingIdleRecordsAfterTheProfileOnlyWhenNotSilent) {
    std::string error;
    const auto profile = MotionProfile::FromCsvText("0,0\n0.5,40\n", "rise", &error);
    ASSERT_TRUE(profile) << error;

    RecordSource idle(*profile, 1, RecordLink::Serial, IdleMode::Records);
    std::optional<BoardRecord> record;
    while ((record = idle.Next()) && record->time <= 5.0) {
    }
    ASSERT_TRUE(record);
    EXPECT_EQ(record->periodTicks, 0);
    EXPECT_EQ(record->positionCount, 30);  // 40 mm is 31 counts; serial records step by 6

    RecordSource silent(*profile, 1, RecordLink::Serial, IdleMode::Silent);
    int count = 0;
    while (silent.Next())
        ++count;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(silent.CurrentCount(), 30);
}

TEST(RecordSource, ANoisyLoadAtRestStaysQuietOverSerial) {
    // One-millimetre wobble is well below a serial step of 7.7 mm.
    SquatSet set = TwoSquats();
    set.noiseMm = 1.0;
    const MotionProfile profile = MotionProfile::Squats(set);
    const auto records = CaptureRecords(profile, 1, RecordLink::Serial, IdleMode::Silent);
    ASSERT_FALSE(records.empty());
    EXPECT_GT(records.front().time, 2.0);
    // Over HID, one count is 1.3 mm: the same wobble shows.
    const auto hid = CaptureRecords(profile, 1, RecordLink::Hid, IdleMode::Silent);
    ASSERT_FALSE(hid.empty());
    EXPECT_LT(hid.front().time, 2.0);
    EXPECT_EQ(CaptureRecords(profile, 1, RecordLink::Hid).size(),
              CaptureRecords(profile, 1, RecordLink::Hid).size());
}

TEST(RecordEncoding, SerialRecordIsPositionThenPeriodLittleEndian) {
    const auto bytes = EncodeSerialRecord({-200, 5000, 0});
    const std::array<std::uint8_t, 6> expected = {0x38, 0xFF, 0x88, 0x13, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
    const auto negative = EncodeSerialRecord({1000, -2, 0});
    const std::array<std::uint8_t, 6> expectedNegative = {0xE8, 0x03, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(negative, expectedNegative);
}

TEST(RecordEncoding, HidReportPlacesRecordsWhereTheDecoderReadsThem) {
    std::vector<BoardRecord> records;
    for (int i = 0; i < 8; ++i)
        records.push_back({static_cast<std::int16_t>(1000 + 300 * i), -70000 * (i + 1), 0});
    const auto data = EncodeHidReport(records);

    HidReportBuffer buffer{};
    std::copy(data.begin(), data.end(), buffer.begin() + 1);
    EXPECT_EQ(buffer[2], 0xE8);  // record 0: count 1000 at buffer indices 2 and 3
    EXPECT_EQ(buffer[3], 0x03);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[64], 0);

    LinkState link;
    link.PositionScale = 1.0f;
    link.PeriodScale = 1.0f;
    const SampleBlock block = DecodeHidReport(buffer, link);
    ASSERT_EQ(block.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(block.Positions[i], 1000 + 300 * i);
        EXPECT_EQ(block.Periods[i], -70000.0f * (i + 1));
    }

    // A short report repeats the last position, standing still.
    const SampleBlock partial = DecodeHidReport(
        [&] {
            HidReportBuffer b{};
            const auto d = EncodeHidReport(std::span(records).first(3));
            std::copy(d.begin(), d.end(), b.begin() + 1);
            return b;
        }(),
        link);
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(partial.Positions[i], 1600);
        EXPECT_EQ(partial.Periods[i], 0);
    }
}

}  // namespace
}  // namespace tavrix::sim
