#include "engine/block_processor.h"

#include <gtest/gtest.h>

#include "recording_display.h"

namespace tavrix {
namespace {

SampleBlock Block(std::initializer_list<std::pair<double, float>> samples) {
    SampleBlock b;
    for (const auto& [position, period] : samples) {
        ++b.LastIndex;
        b.Positions[static_cast<std::size_t>(b.LastIndex)] = position;
        b.Periods[static_cast<std::size_t>(b.LastIndex)] = period;
    }
    return b;
}

class BlockProcessorTest : public ::testing::Test {
  protected:
    BlockProcessorTest() {
        link.Kind = LinkKind::Serial;
        state.BeginAcquisition();
    }
    // The set's first movement restarts the clock: the samples after it run on it.
    void SetUnderWay() {
        processor.ProcessBlock(Block({{90, 5.0f}}), 0, true);
        ASSERT_EQ(display.clears, 1);
        state.ElapsedTime = 0;
    }
    AcquisitionState state;
    LinkState link;
    TestParameters test;
    test::RecordingDisplay display;
    TextLocale locale;
    RepetitionAnalysis analysis{state, test, display, locale};
    BlockProcessor processor{state, link, analysis};
};

TEST_F(BlockProcessorTest, SpeedFollowsThePeriodAndTheLink) {
    struct Case {
        LinkKind kind;
        float scale, period;
        double speed;
    } cases[] = {
        {LinkKind::Serial, 1.0f, 6.0f, 1000},  // six counts a serial record
        {LinkKind::Hid, 1.0f, 2.0f, 500},      // one count an HID record
        {LinkKind::None, 1.0f, 2.0f, 0},       // no link: still
        {LinkKind::Hid, 1.0f, -4.0f, -250},    // the period's sign is the direction
        {LinkKind::Hid, 1.0f, 0.0f, 0},        // no division by a zero period
        {LinkKind::Hid, 12.0f, 1000.0f, 12},   // the dead band keeps 12 mm/s
        {LinkKind::Hid, 11.9f, 1000.0f, 0},    // and drops 11.9 mm/s
        {LinkKind::Hid, -11.9f, 1000.0f, 0},
        {LinkKind::Hid, 1.0f, 0.1f, 5000},  // clamped
        {LinkKind::Hid, 1.0f, -0.1f, -5000},
        {LinkKind::Hid, 5.0f, 1.0f, 5000},  // exactly the limit
    };
    for (const auto& c : cases) {
        link.Kind = c.kind;
        link.PositionScale = c.scale;
        EXPECT_NEAR(processor.SpeedOf(c.period), c.speed, 1e-9)
            << c.scale << " mm / " << c.period << " ms";
    }
    link.Kind = LinkKind::Hid;
    link.PositionScale = 1.288f;
    EXPECT_DOUBLE_EQ(processor.SpeedOf(2.0f), static_cast<double>(1.288f) * 1000 / 2);
}

TEST_F(BlockProcessorTest, ClockRecordingAndChartFollowEachSample) {
    SetUnderWay();
    state.MemoOn = true;
    const auto chart = processor.ProcessBlock(Block({{100, 7.728f}, {92.272, -15.456f}}), 0, true);
    EXPECT_FLOAT_EQ(state.ElapsedTime, 0.023184f);
    ASSERT_EQ(state.SampleCount(), 2);
    const SampleRecord& a = state.Samples[0];
    EXPECT_EQ(a.Position, 100);
    EXPECT_FLOAT_EQ(a.Dt, 0.007728f);
    EXPECT_FLOAT_EQ(a.Time, 0.007728f);
    EXPECT_NEAR(a.Speed, 1.288f * 6 * 1000 / 7.728f, 1e-3);
    const SampleRecord& b = state.Samples[1];
    EXPECT_FLOAT_EQ(b.Dt, -0.015456f);
    EXPECT_FLOAT_EQ(b.Time, 0.023184f);
    EXPECT_LT(b.Speed, 0);
    ASSERT_EQ(chart.size(), 2u);
    EXPECT_FLOAT_EQ(chart[1].dx, 0.015456f);  // x always moves forward
    EXPECT_EQ(chart[1].position, 92.272);
    EXPECT_EQ(static_cast<float>(chart[1].speed), b.Speed);
}

TEST_F(BlockProcessorTest, ZeroPeriodIsAStillSampleThatAddsNoTime) {
    state.MemoOn = true;
    const auto chart = processor.ProcessBlock(Block({{50, 0.0f}}), 0, true);
    EXPECT_EQ(state.ElapsedTime, 0);
    ASSERT_EQ(state.SampleCount(), 1);
    EXPECT_EQ(state.Samples[0].Dt, 0);
    EXPECT_EQ(state.Samples[0].Speed, 0);
    ASSERT_EQ(chart.size(), 1u);
    EXPECT_EQ(chart[0].dx, 0);
}

TEST_F(BlockProcessorTest, RecordingOffLeavesSamplesAlone) {
    SetUnderWay();
    state.MemoOn = false;
    const auto chart = processor.ProcessBlock(Block({{10, 5.0f}, {20, 5.0f}}), 0, true);
    EXPECT_EQ(state.SampleCount(), 0);
    EXPECT_FLOAT_EQ(state.ElapsedTime, 0.01f);  // the clock and the chart still run
    EXPECT_EQ(chart.size(), 2u);
}

TEST_F(BlockProcessorTest, LiveChartStopsOnBacklogAndResumesOnlyWhenCaughtUp) {
    const SampleBlock b = Block({{10, 5.0f}, {20, 5.0f}});
    struct Step {
        std::size_t backlog;
        bool visible;
        bool charted;
        bool livePlotAfter;
    } steps[] = {
        {0, true, true, true},
        {399, true, true, true},
        {400, true, false, false},  // too far behind: stop charting
        {120, true, false, false},  // below 400 is not enough to resume
        {49, true, false, true},    // caught up: the next block is charted again
        {120, true, true, true},
        {0, false, false, true},  // hidden graph: nothing charted, resumes at once
        {60, false, false, false},
    };
    int i = 0;
    for (const auto& s : steps) {
        const auto chart = processor.ProcessBlock(b, s.backlog, s.visible);
        EXPECT_EQ(!chart.empty(), s.charted) << "step " << i;
        EXPECT_EQ(state.LivePlot, s.livePlotAfter) << "step " << i;
        ++i;
    }
}

}  // namespace
}  // namespace tavrix
