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
        analysis.ProcessSample(p, v);
    }

    // The load at rest at `p` until the set's first movement, which comes at t = 0 of the
    // set's clock.
    void RestAt(double p) {
        Feed(3.0f, p, 0);
        Feed(3.0f, p, 0);
    }

    // A descent from `from` to `to` over [t, t + 0.75], then a rise back up to `top` over
    // [t + 1.0, t + 2.0], stopped by a still record (which, as the board's, has no time of
    // its own).
    void Repetition(float t, double from, double to, double top) {
        Feed(t + 0.25f, from - (from - to) / 4, -200);
        Feed(t + 0.5f, (from + to) / 2, -500);
        Feed(t + 0.75f, to, -100);
        Feed(t + 1.0f, to + 5, 50);
        Feed(t + 1.5f, (to + top) / 2, 800);
        Feed(t + 2.0f, top, 200);
        Feed(t + 2.0f, top, 0);
    }

    AcquisitionState state;
    TestParameters test;
    test::RecordingDisplay display;
    TextLocale locale;
    RepetitionAnalysis analysis{state, test, display, locale};
};

TEST_F(AnalysisTest, LoadAtRestGivesNoRepetitionAndKeepsTheClock) {
    state.Repetitions[0].Note = "left from an earlier set";
    state.ResetAcquisitionData();
    for (int i = 1; i <= 50; ++i)
        Feed(0.1f * static_cast<float>(i), 42, 0);
    EXPECT_EQ(state.RepIndex, 0);
    EXPECT_EQ(state.Repetitions[0].Note, "");
    EXPECT_EQ(display.clears, 0);
    EXPECT_TRUE(display.finished.empty());
    EXPECT_TRUE(display.cursors.empty());
}

TEST_F(AnalysisTest, FirstMovementRestartsClockRecordingAndTimeGraph) {
    RestAt(600);
    state.Samples.push_back({1, 2, 3, 4});
    state.Samples.push_back({590, -0.5f, 3.5f, -20});  // the sample that moved
    Feed(3.5f, 590, -20);
    EXPECT_EQ(state.ElapsedTime, 0);
    EXPECT_EQ(state.RepIndex, 1);
    EXPECT_EQ(state.Repetitions[1].StartTime, 0);
    EXPECT_EQ(state.Repetitions[1].StartPos, 600);  // where the bar rested
    ASSERT_EQ(state.SampleCount(), 2);              // the last at rest, then the one that moved
    EXPECT_EQ(state.Samples[0].Position, 600);
    EXPECT_EQ(state.Samples[1].Position, 590);
    EXPECT_EQ(state.Samples[1].Time, 0);
    EXPECT_EQ(display.clears, 1);
    EXPECT_TRUE(display.finished.empty());
}

TEST_F(AnalysisTest, TheFirstLiftIsRepetitionOneShownAtItsFirstStillRecord) {
    // A squat started at the top: down 495 mm, up 500 mm.
    RestAt(600);
    Repetition(0, 600, 105, 605);
    ASSERT_EQ(display.finished.size(), 1u);
    const FinishedRepetition& r = display.finished[0];
    EXPECT_EQ(r.number, 1);
    EXPECT_FALSE(r.replacesShown);
    // Its phases as the list delimits them: the bottom at the first record above 20 mm/s,
    // the top at the first below 15 mm/s.
    const ValueRow expected = {"1",    "0.00", "1.00", "495",  "495",  "800", "0.50", "245",
                               "1.00", "-490", "-490", "-500", "0.50", "248", ""};
    EXPECT_EQ(r.columns, expected);
    EXPECT_EQ(r.colour, kInBand);
    EXPECT_EQ(state.RepIndex, 2);
    EXPECT_EQ(display.cursors.back(), std::make_pair(2.0f, 0.0f));
    ASSERT_NE(r.trace, nullptr);
    EXPECT_EQ(r.trace->back().position, 605);

    // A deadlift started on the floor: the lift alone, no descent.
    test::RecordingDisplay floor;
    analysis.ShowOn(floor);
    state.BeginAcquisition();
    analysis.Restart();
    RestAt(0);
    Feed(0.2f, 10, 100);
    Feed(0.6f, 300, 900);
    Feed(1.0f, 500, 100);
    Feed(1.1f, 500, 0);
    ASSERT_EQ(floor.finished.size(), 1u);
    EXPECT_EQ(floor.finished[0].number, 1);
    EXPECT_EQ(floor.finished[0].columns[3], "490");
    EXPECT_EQ(floor.finished[0].columns[8], "0.00");  // the set's clock starts with the lift
}

TEST_F(AnalysisTest, TouchAndGoLiftsEachCountAndTheLastOneAtTheStop) {
    RestAt(500);
    float t = 0;
    for (int lift = 0; lift < 4; ++lift, t += 1.0f) {
        Feed(t + 0.25f, 250, -900);
        Feed(t + 0.5f, 0, -100);  // the turn at the bottom
        Feed(t + 0.6f, 50, 600);
        Feed(t + 0.8f, 300, 900);
        Feed(t + 1.0f, 500, 300);
        if (lift < 3)
            Feed(t + 1.05f, 495, -100);  // straight back down
    }
    EXPECT_EQ(display.finished.size(), 3u);
    analysis.Finish();  // the stop: the last lift was still rising
    ASSERT_EQ(display.finished.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(display.finished[static_cast<std::size_t>(k)].number, k + 1);
        // Closed at the first record going down, or at the stop at the last one.
        EXPECT_EQ(display.finished[static_cast<std::size_t>(k)].columns[3], k < 3 ? "445" : "450");
    }
    analysis.Finish();  // nothing more to close
    EXPECT_EQ(display.finished.size(), 4u);
}

TEST_F(AnalysisTest, AStallInsideARiseNeverSplitsTheLift) {
    // Stalled at 80 mm (below the minimum shift: nothing shown), then at 150 mm (shown, then
    // replaced), then up to 500 mm: one repetition measured from the bottom.
    RestAt(0);
    Feed(0.2f, 10, 100);
    Feed(0.5f, 80, 300);
    Feed(0.9f, 82, 5);   // stalled
    Feed(1.3f, 83, 10);  // sinking back a little is no descent
    Feed(1.5f, 95, 200);
    Feed(1.8f, 150, 300);
    Feed(2.2f, 151, 4);  // stalled again: more than the minimum shift, so shown
    ASSERT_EQ(display.finished.size(), 1u);
    EXPECT_EQ(display.finished[0].columns[3], "141");
    Feed(2.6f, 200, 400);
    Feed(3.0f, 500, 300);
    Feed(3.2f, 500, 0);
    ASSERT_EQ(display.finished.size(), 2u);
    const FinishedRepetition& r = display.finished[1];
    EXPECT_EQ(r.number, 1);
    EXPECT_TRUE(r.replacesShown);
    EXPECT_EQ(r.columns[2], "3.20");  // from the bottom, where the set's clock began
    EXPECT_EQ(r.columns[3], "490");
    EXPECT_EQ(r.columns[5], "400");  // the peak before the stall is kept
    EXPECT_EQ(state.RepIndex, 2);
    // The next descent opens repetition 2 at the last top.
    Feed(3.5f, 300, -500);
    Feed(4.0f, 0, -100);
    Feed(4.2f, 10, 100);
    Feed(5.0f, 500, 100);
    Feed(5.1f, 500, 0);
    ASSERT_EQ(display.finished.size(), 3u);
    EXPECT_EQ(display.finished[2].number, 2);
    EXPECT_EQ(display.finished[2].columns[1], "3.20");
}

TEST_F(AnalysisTest, ALiftThatCreptOnToItsTopIsShownAgainAtTheStop) {
    // Found still 3 mm short of its top (a slow end under a vibration), it creeps on by less
    // than a resumed lift and the set stops there: the row comes again once, with the records
    // of the whole top, as a next descent would have brought it.
    RestAt(0);
    Feed(0.2f, 10, 100);
    Feed(0.6f, 300, 900);
    Feed(1.0f, 500, 100);
    Feed(1.1f, 500, 0);
    ASSERT_EQ(display.finished.size(), 1u);
    Feed(1.3f, 502, 10);
    Feed(1.5f, 503, 10);
    EXPECT_EQ(display.finished.size(), 1u);
    analysis.Finish();
    ASSERT_EQ(display.finished.size(), 2u);
    const FinishedRepetition& r = display.finished[1];
    EXPECT_EQ(r.number, 1);
    EXPECT_TRUE(r.replacesShown);
    ASSERT_NE(r.trace, nullptr);
    EXPECT_EQ(r.trace->back().position, 503);
    analysis.Finish();  // told twice, shown once
    EXPECT_EQ(display.finished.size(), 2u);
}

TEST_F(AnalysisTest, HysteresisThresholdsAreStrict) {
    RestAt(300);
    Feed(0.25f, 280, -300);
    Feed(1.5f, 280, 20);  // exactly 20: not rising
    EXPECT_EQ(state.PhaseState[0], 1);
    Feed(1.6f, 285, 21);  // rising: a bottom
    EXPECT_EQ(state.PhaseState[0], 0);
    EXPECT_EQ(state.Repetitions[1].BottomPos, 285);
    Feed(1.7f, 290, 15);  // exactly 15: still rising
    Feed(1.8f, 295, 17);  // inside the band: unchanged
    EXPECT_EQ(state.PhaseState[0], 0);
    EXPECT_EQ(state.RepIndex, 1);
}

TEST_F(AnalysisTest, LiftNotLargerThanMinimumShiftIsNotShown) {
    RestAt(600);
    Repetition(0, 600, 105, 605);
    // Down 100 mm and up exactly MinShiftMm again: a re-rack, say.
    Feed(2.5f, 505, -300);
    Feed(3.0f, 505, 300);
    Feed(3.5f, 605, 5);
    EXPECT_EQ(state.RepIndex, 2);
    EXPECT_EQ(display.finished.size(), 1u);  // no new row
    // The abandoned movement merges into repetition 2: a real lift now closes it.
    Feed(4.0f, 200, -400);
    Feed(4.5f, 200, 400);
    Feed(5.5f, 610, 5);
    ASSERT_EQ(display.finished.size(), 2u);
    const FinishedRepetition& r = display.finished[1];
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.columns[1], "2.00");  // its start stays the first top
    EXPECT_EQ(r.columns[2], "1.00");  // from the new bottom at 4.5 s
    EXPECT_EQ(r.columns[3], "410");   // 610 - 200
    EXPECT_EQ(r.columns[8], "2.50");  // its eccentric phase spans the abandoned lift
    EXPECT_EQ(state.RepIndex, 3);
}

TEST_F(AnalysisTest, ReusedRecordStartsEmpty) {
    state.Repetitions.resize(5);
    state.Repetitions[2].EccMaxSpeed = -999;
    state.Repetitions[2].Note = "old note";
    RestAt(600);
    Repetition(0, 600, 105, 605);
    // Repetition 2 keeps nothing of the old record.
    Repetition(2.0f, 605, 105, 605);
    ASSERT_EQ(display.finished.size(), 2u);
    EXPECT_EQ(display.finished[1].columns[11], "-500");
    EXPECT_EQ(display.finished[1].columns[14], "");
    EXPECT_EQ(state.Repetitions.size(), 4u);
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
