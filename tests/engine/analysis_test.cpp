#include "engine/analysis.h"

#include <gtest/gtest.h>

#include "recording_display.h"

namespace tavrix {
namespace {

// Drives the analysis sample by sample, setting the clock as block processing would.
class AnalysisTest : public ::testing::Test {
  protected:
    AnalysisTest() {
        test.Vmax = 500;
        test.UpperLimitPct = 110;
        test.LowerLimitPct = 90;
        test.MinShiftMm = 100;
        state.BeginAcquisition();
    }

    void Feed(float t, double p, float v) {
        state.ElapsedTime = t;
        analysis.Elabora_dati(p, v);
    }

    // The movement before the first counted repetition: a bottom at 10 mm, a lift to
    // 600 mm closed by the first valid top, which restarts the clock.
    void FirstValidLift() {
        Feed(0.5f, 0, 0);
        Feed(1.0f, 10, 100);
        Feed(2.0f, 500, 400);
        Feed(2.5f, 600, 10);
    }

    // Repetition 1 from the top at 600 mm: down to 105 mm, up to 605 mm.
    void RepetitionOne() {
        Feed(0.25f, 550, -200);
        Feed(0.5f, 300, -500);
        Feed(0.75f, 100, -100);
        Feed(1.25f, 105, 50);
        Feed(1.5f, 300, 800);
        Feed(1.75f, 550, 600);
        Feed(2.25f, 605, 5);
    }

    AcquisitionState state;
    TestParameters test;
    test::RecordingDisplay display;
    TextLocale locale;
    RepetitionAnalysis analysis{state, test, display, locale};
};

TEST_F(AnalysisTest, LoadAtRestTakesOnlyTheFirstSampleAsBottom) {
    state.Repetitions[0].Note = "left from an earlier set";
    state.ResetAcquisitionData();
    for (int i = 1; i <= 50; ++i)
        Feed(0.1f * static_cast<float>(i), 42, 0);
    EXPECT_EQ(state.RepIndex, 0);
    EXPECT_EQ(state.Repetitions[0].BottomPos, 42);
    EXPECT_EQ(state.Repetitions[0].EccDuration, 0.1f);
    EXPECT_EQ(state.Repetitions[0].Note, "");
    EXPECT_TRUE(display.finished.empty());
    EXPECT_TRUE(display.cursors.empty());
}

TEST_F(AnalysisTest, FirstValidTopRestartsClockRecordingAndTimeGraph) {
    state.Samples.push_back({1, 2, 3, 4});
    FirstValidLift();
    EXPECT_EQ(state.RepIndex, 1);
    EXPECT_EQ(state.ElapsedTime, 0);
    EXPECT_EQ(state.Repetitions[1].StartTime, 0);
    EXPECT_EQ(state.Repetitions[1].StartPos, 600);
    EXPECT_EQ(state.SampleCount(), 0);
    EXPECT_EQ(display.clears, 1);
    // Element 0 gets a lasting that is not positive and no average speed.
    EXPECT_EQ(state.Repetitions[0].ConcShift, 590);
    EXPECT_LE(state.Repetitions[0].ConcLasting, 0);
    EXPECT_EQ(state.Repetitions[0].ConcAvgSpeed, 0);
    EXPECT_TRUE(display.finished.empty());
    ASSERT_EQ(display.cursors.size(), 1u);
    EXPECT_EQ(display.cursors[0], std::make_pair(0.0f, 0.0f));
}

TEST_F(AnalysisTest, FinishedRepetitionIsPublishedWithAllItsFigures) {
    FirstValidLift();
    RepetitionOne();
    ASSERT_EQ(display.finished.size(), 1u);
    const FinishedRepetition& r = display.finished[0];
    EXPECT_EQ(r.number, 1);
    const ValueRow expected = {"1",    "0.00", "1.00", "500",  "500",  "800", "0.25", "195",
                               "1.25", "-495", "-396", "-500", "0.50", "300", ""};
    EXPECT_EQ(r.columns, expected);
    EXPECT_EQ(r.concAvgSpeed, 500);
    EXPECT_EQ(r.colour, kInBand);
    EXPECT_EQ(r.repetitionGraph, (std::array<float, 3>{1.0f, 500.0f, 0.0f}));
    EXPECT_EQ(state.RepIndex, 2);
    EXPECT_EQ(display.cursors.back(), std::make_pair(2.25f, 0.0f));
    EXPECT_EQ(display.clears, 1);
}

TEST_F(AnalysisTest, FirstRisingSampleMeasuresItsPeakFromTheBottomHeldBefore) {
    FirstValidLift();
    Feed(0.25f, 550, -200);
    Feed(0.5f, 300, -500);
    // Rising at 50 mm/s: a new peak, measured from the record's old bottom (0 mm, 0 s)
    // before this very sample becomes the bottom.
    Feed(1.25f, 105, 50);
    EXPECT_EQ(state.Repetitions[1].ConcShiftOnMaxSpeed, 105);
    EXPECT_EQ(state.Repetitions[1].ConcTimeOnMaxSpeed, 1.25f);
    EXPECT_EQ(state.Repetitions[1].BottomPos, 105);
}

TEST_F(AnalysisTest, HysteresisThresholdsAreStrict) {
    FirstValidLift();
    Feed(0.25f, 300, -300);
    Feed(1.5f, 300, 20);  // exactly 20: not rising
    EXPECT_EQ(state.PhaseState[0], 1);
    Feed(1.6f, 305, 21);  // rising: a bottom
    EXPECT_EQ(state.PhaseState[0], 0);
    EXPECT_EQ(state.Repetitions[1].BottomPos, 305);
    Feed(1.7f, 310, 15);  // exactly 15: still rising
    Feed(1.8f, 315, 17);  // inside the band: unchanged
    EXPECT_EQ(state.PhaseState[0], 0);
    EXPECT_EQ(state.RepIndex, 1);
}

TEST_F(AnalysisTest, SlowingDownInTheFirstSecondIsABottomNotATop) {
    Feed(0.2f, 0, 0);
    Feed(0.4f, 300, 200);
    Feed(0.9f, 600, 10);  // T <= 1.0: handled as a bottom
    EXPECT_EQ(state.RepIndex, 0);
    EXPECT_EQ(state.Repetitions[0].BottomPos, 600);
    EXPECT_EQ(state.UpStartPos, 600);
}

TEST_F(AnalysisTest, LiftNotLargerThanMinimumShiftIsAbandoned) {
    FirstValidLift();
    RepetitionOne();
    // Down 100 mm and up exactly MinShiftMm again.
    Feed(2.5f, 505, -300);
    Feed(3.0f, 505, 300);
    Feed(3.5f, 605, 5);
    EXPECT_EQ(state.RepIndex, 2);
    EXPECT_EQ(display.finished.size(), 1u);  // no new row
    EXPECT_EQ(display.cursors.size(), 3u);   // the cursors moved all the same
    EXPECT_EQ(analysis.MaxSpeedSoFar(), 0);  // and the peaks were reset
    EXPECT_EQ(analysis.MinSpeedSoFar(), 0);
    // The abandoned movement merges into repetition 2: a real lift now closes it.
    Feed(4.0f, 200, -400);
    Feed(4.5f, 200, 400);
    Feed(5.5f, 610, 5);
    ASSERT_EQ(display.finished.size(), 2u);
    const FinishedRepetition& r = display.finished[1];
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.columns[1], "2.25");  // its start stays the first top
    EXPECT_EQ(r.columns[2], "1.00");  // from the new bottom at 4.5 s
    EXPECT_EQ(r.columns[3], "410");   // 610 - 200
    EXPECT_EQ(r.columns[8], "2.25");  // its eccentric phase spans the abandoned lift
    EXPECT_EQ(state.RepIndex, 3);
}

TEST_F(AnalysisTest, ReusedRecordStartsEmpty) {
    state.Repetitions.resize(5);
    state.Repetitions[1].EccMaxSpeed = -999;
    state.Repetitions[1].Note = "old note";
    FirstValidLift();
    // Repetition 1 without any negative speed keeps no eccentric peak of the old record.
    Feed(1.25f, 105, 50);
    Feed(2.25f, 605, 5);
    ASSERT_EQ(display.finished.size(), 1u);
    EXPECT_EQ(display.finished[0].columns[11], "0");
    EXPECT_EQ(display.finished[0].columns[14], "");
    EXPECT_EQ(state.Repetitions.size(), 3u);
}

struct BandCase {
    float vmax, upper, lower, avg;
    BandColour colour;
};

TEST(BandColour, FollowsTheTestsBand) {
    const BandCase cases[] = {
        {1000, 110, 90, 1100, kInBand},  // equal to the upper limit
        {1000, 110, 90, 900, kInBand},   // equal to the lower limit
        {1000, 110, 90, 899.9f, kBelowBand},
        {1000, 110, 90, 1100.1f, kAboveBand},
        {1000, 110, 90, 1000, kInBand},
        {0, 110, 90, 0.5f, kAboveBand},  // no Vmax: every positive speed is above
        {0, 110, 90, 0, kInBand},
    };
    for (const auto& c : cases) {
        TestParameters t;
        t.Vmax = c.vmax;
        t.UpperLimitPct = c.upper;
        t.LowerLimitPct = c.lower;
        EXPECT_EQ(BandColourOf(c.avg, t), c.colour) << c.avg << " with Vmax " << c.vmax;
    }
    EXPECT_EQ(kAboveBand.Packed(), 65535);
    EXPECT_EQ(kInBand.Packed(), 65280);
    EXPECT_EQ(kBelowBand.Packed(), 255);
}

TEST(ResetAcquisitionData, StartsFromACleanSlate) {
    AcquisitionState s;
    s.MemoOn = true;
    s.Samples.push_back({1, 1, 1, 1});
    s.RepIndex = 4;
    s.Repetitions.resize(6);
    s.RepStartPos = 5;
    s.ResetAcquisitionData();
    EXPECT_EQ(s.SampleCount(), 0);
    EXPECT_EQ(s.RepIndex, 0);
    EXPECT_EQ(s.RepStartPos, 0);
    EXPECT_EQ(s.UpStartPos, 1024);
    EXPECT_EQ(s.Repetitions.size(), 6u);  // reused from index 0, never emptied
    EXPECT_TRUE(s.MemoOn);
}

TEST(Recording, TurningItOnStartsANewRecording) {
    AcquisitionState s;
    s.SetRecording(true);
    s.Samples.push_back({1, 1, 1, 1});
    s.SetRecording(false);
    EXPECT_EQ(s.SampleCount(), 1);  // kept until saved or replaced
    s.SetRecording(true);
    EXPECT_TRUE(s.MemoOn);
    EXPECT_EQ(s.SampleCount(), 0);
}

}  // namespace
}  // namespace tavrix
