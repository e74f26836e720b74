// The copy of a set the stop hands the log: the figures as the repetitions file holds them,
// whatever the locale of the values list, with the notes typed in the list and the set
// panel's figures of the same repetition.

#include <gtest/gtest.h>

#include "log/stopped_set.h"

namespace tavrix {
namespace {

TEST(SetAtStop, TakesTheListsFiguresAsTheFileHoldsThem) {
    TextLocale comma;
    comma.decimalPoint = ',';
    SetAtStop stopped;
    stopped.station = "rack 3";
    stopped.test.TeamName = "Rowing";
    stopped.test.AthleteName = "Ann";
    stopped.test.ExerciseId = "Squat";
    stopped.test.LoadKg = 82.3f;  // a single: 82.30000305...
    stopped.test.BodyMassKg = 72.3f;
    stopped.locale = comma;
    stopped.repetitions.resize(3);
    stopped.repetitions[1].Note = "first";
    stopped.repetitions[2].Note = "second; with a semicolon";
    for (int k = 1; k <= 2; ++k) {
        RepetitionRecord r;
        r.StartTime = 1.005f * k;
        r.ConcAvgSpeed = 612.4f + k;
        r.ConcLasting = 0.847f;
        stopped.rows.push_back(ValueRowOf(k, r, comma));
    }
    SetRow second;
    second.number = 2;
    second.figures.meanVelocity = 0.584;  // timed from rest, below the list's 614 mm/s
    second.figures.rangeOfMotion = 402;
    second.figures.peakPower = 1234.5;
    second.validByHand = false;  // taken out by the coach
    second.valid = false;
    second.velocityLoss = 12.5;
    second.cutOff = true;
    stopped.figures = {second};
    stopped.setType = "work";
    stopped.rpe = 8;

    const LoggedSet set = LoggedSetOf(stopped, "id-1");
    EXPECT_EQ(set.setId, "id-1");
    EXPECT_EQ(set.station, "rack 3");
    EXPECT_EQ(set.team, "Rowing");
    EXPECT_DOUBLE_EQ(set.loadKg, 82.3);  // as the file writes it, not the single's digits
    EXPECT_EQ(set.bodyMassKg, 72.3);     // as entered
    ASSERT_EQ(set.repetitions.size(), 2u);
    // The list shows whole mm/s and hundredths of a second, as the file does.
    EXPECT_DOUBLE_EQ(set.repetitions[0].values[kColConcAvgSpeed], 613);
    EXPECT_DOUBLE_EQ(set.repetitions[1].values[kColStartTime], 2.01);
    EXPECT_DOUBLE_EQ(set.repetitions[0].values[kColConcLasting], 0.85);
    EXPECT_EQ(set.repetitions[0].note, "first");
    EXPECT_EQ(set.repetitions[1].note, "second; with a semicolon");
    EXPECT_FALSE(set.repetitions[0].peakPower.has_value());
    EXPECT_EQ(set.repetitions[1].peakPower, 1234.5);
    EXPECT_EQ(set.repetitions[1].velocityLoss, 12.5);
    EXPECT_EQ(set.repetitions[1].cutOff, true);
    // The training figure where the panel had one; the list's otherwise.
    EXPECT_DOUBLE_EQ(set.repetitions[1].MeanVelocity(), 0.584);
    EXPECT_DOUBLE_EQ(set.repetitions[0].MeanVelocity(), 0.613);
    EXPECT_EQ(set.repetitions[1].rangeOfMotion, 402);
    EXPECT_TRUE(set.repetitions[1].excluded);
    EXPECT_FALSE(set.repetitions[1].Counts());
    EXPECT_TRUE(set.repetitions[0].Counts());
    EXPECT_EQ(set.setType, "work");
    EXPECT_EQ(set.rpe, 8);
    EXPECT_FALSE(set.rir.has_value());

    stopped.test.BodyMassKg = 0;  // not known: none, rather than an athlete of 0 kg
    EXPECT_FALSE(LoggedSetOf(stopped, "id-2").bodyMassKg.has_value());
}

}  // namespace
}  // namespace tavrix
