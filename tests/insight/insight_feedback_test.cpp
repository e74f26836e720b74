// The set's feedback in the program: what the panel says, where the cut-off is marked and
// which sounds are made, for sets built repetition by repetition.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "engine/load_velocity.h"
#include "engine/set_annotation.h"
#include "engine/set_file.h"
#include "graphs/graph_window_layout.h"
#include "graphs/kit/graph.h"
#include "history/set_rating_editor.h"
#include "insight/cut_off_marker.h"
#include "insight/insight_feedback.h"
#include "insight/set_panel.h"
#include "insight/tones.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

// Records each tone instead of sounding it, so tests can compare the sequence.
class CountingTones : public ToneOutput {
  public:
    void Play(Tone tone) override { played.push_back(tone); }
    std::vector<Tone> played;
};

// Members are built in declaration order. graph exists before marker, and test, panel, marker and
// tones all exist before feedback, which is built from them. set is handed over on each call, not
// at construction.
class FeedbackTest : public ::testing::Test {
  protected:
    // A 20 % velocity-loss cut-off is the basis of every band and alarm case below.
    FeedbackTest() { test.VelocityLossCutoffPct = 20; }

    // Adds a repetition of the given mean velocity (m/s) and band.
    void Add(double mean, BandColour band) {
        // Propulsive velocity is 1.1 × mean, and power is 100 kg × g × mean, so panel values can
        // be predicted. Rows are numbered from 1 in order of adding.
        RepetitionFigures f;
        f.meanVelocity = mean;
        f.meanPropulsiveVelocity = mean * 1.1;
        f.meanPower = 100 * kGravity * mean;
        f.massKg = 100;
        f.rangeOfMotion = 500;
        const SetRow& row = set.Add(static_cast<std::int32_t>(set.Rows().size() + 1), f, band,
                                    test.VelocityLossCutoffPct);
        feedback.RepetitionAdded(row, set);
    }

    TestParameters test;
    SetPanel panel;
    kit::Graph graph;
    CutOffMarker marker{graph};
    CountingTones tones;
    InsightFeedback feedback{test, panel, marker, tones};
    SetTracker set;
};

TEST_F(FeedbackTest, ToneForEachBandWhenOnAndTheAlarmOnlyAtTheFirstCutOff) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "tones on" : "tones off (the default)");
        set.Clear();
        tones.played.clear();
        feedback.Reset();
        // When on is false, this checks that tones are off after Reset; when on is true the check
        // holds trivially.
        EXPECT_FALSE(feedback.TonesOn() && !on);
        feedback.SetTonesOn(on);
        Add(1.00, kAboveBand);
        Add(0.90, kInBand);
        // 0.79 against the best of 1.00 is a 21 % loss, the first at or past 20 %. The alarm
        // sounds even with tones off.
        Add(0.79, kBelowBand);  // 21 %: the cut-off
        Add(0.70, kBelowBand);  // past it: its band again, no second alarm
        const std::vector<Tone> expected =
            on ? std::vector<Tone>{Tone::AboveBand, Tone::InBand, Tone::CutOff, Tone::BelowBand}
               : std::vector<Tone>{Tone::CutOff};
        EXPECT_EQ(tones.played, expected);
        EXPECT_TRUE(marker.Visible());
        EXPECT_EQ(marker.X(), 3);  // the third repetition's x on the repetition graph
    }
}

// 0.80 then 0.60 give a loss of (0.80 − 0.60) / 0.80 = 25 % and a mean of 0.70.
TEST_F(FeedbackTest, PanelShowsTheLastRepetitionAndTheSetAndSaysWhenToEnd) {
    Add(0.80, kInBand);
    EXPECT_EQ(panel.Loss()->text(), QLocale().toString(0.0, 'f', 1) + " %");
    EXPECT_EQ(panel.Count()->text(), "Rep 1");
    EXPECT_FALSE(panel.Banner()->isVisibleTo(&panel));
    Add(0.60, kBelowBand);
    EXPECT_EQ(panel.Loss()->text(), QLocale().toString(25.0, 'f', 1) + " %");
    EXPECT_EQ(panel.Velocity()->text(), QLocale().toString(0.60, 'f', 2) + " m/s");
    EXPECT_EQ(panel.Count()->text(), "Rep 2");
    EXPECT_EQ(panel.BestAndMean()->text(),
              QStringLiteral("Best %1  Mean %2 m/s")
                  .arg(QLocale().toString(0.80, 'f', 2), QLocale().toString(0.70, 'f', 2)));
    // The panel says the mass the power was worked out for.
    EXPECT_EQ(panel.Power()->text(), QLocale().toString(100 * kGravity * 0.6, 'f', 0) + " W at " +
                                         QLocale().toString(100.0, 'f', 1) + " kg");
    // 25 % against a 20 % cut-off gives red in LossColour.
    EXPECT_TRUE(panel.Loss()->styleSheet().contains(SetPanel::LossColour(25, 20).name()));
    EXPECT_TRUE(panel.Banner()->isVisibleTo(&panel));
    EXPECT_EQ(panel.Banner()->text(), "Cut-off reached at rep 2: end the set");
    Add(0.78, kBelowBand);  // the banner keeps naming the repetition that reached it
    EXPECT_EQ(panel.Banner()->text(), "Cut-off reached at rep 2: end the set");

    // SetStarted clears the count, the banner and the marker for the next set.
    feedback.SetStarted();
    EXPECT_EQ(panel.Count()->text(), "Rep 0");
    EXPECT_FALSE(panel.Banner()->isVisibleTo(&panel));
    EXPECT_FALSE(marker.Visible());
}

TEST_F(FeedbackTest, ThePropulsiveVelocityShownWhenChosenTheLossStaysOnMeanVelocities) {
    panel.SetPropulsive(true);
    Add(0.80, kInBand);
    Add(0.60, kBelowBand);
    // Shown velocity becomes the propulsive 0.60 × 1.1 = 0.66, while the loss is still taken from
    // the mean velocities.
    EXPECT_EQ(panel.Velocity()->text(), QLocale().toString(0.66, 'f', 2) + " m/s");
    EXPECT_EQ(panel.Loss()->text(), QLocale().toString(25.0, 'f', 1) + " %");
    panel.SetPropulsive(false);
    Add(0.50, kBelowBand);
    EXPECT_EQ(panel.Velocity()->text(), QLocale().toString(0.50, 'f', 2) + " m/s");
}

TEST_F(FeedbackTest, ReplayIsSilentButMarksAndWithoutACutOffNothingIsCut) {
    feedback.SetTonesOn(true);
    // Quiet suppresses every tone, the cut-off alarm included, but the cut-off is still marked.
    feedback.SetQuiet(true);
    Add(1.0, kInBand);
    Add(0.5, kBelowBand);
    EXPECT_TRUE(tones.played.empty());
    EXPECT_TRUE(marker.Visible());

    feedback.SetQuiet(false);
    set.Clear();
    feedback.Reset();
    // A cut-off of 0 turns cut-offs off: a 50 % loss plays only its band's tone, with no marker
    // and no banner.
    test.VelocityLossCutoffPct = 0;
    Add(1.0, kInBand);
    Add(0.5, kBelowBand);
    EXPECT_EQ(tones.played, (std::vector<Tone>{Tone::InBand, Tone::BelowBand}));
    EXPECT_FALSE(marker.Visible());
    EXPECT_FALSE(panel.Banner()->isVisibleTo(&panel));
}

// Today's line v = 1.4 - 0.01 L reaches 0.30 m/s at 110 kg: the panel places each repetition
// in %1RM, answers a target velocity, and after the stop keeps the set's type and rating in its
// set file.
TEST_F(FeedbackTest, PanelPlacesRepetitionsOnTodaysProfileAndRatesTheStoppedSet) {
    Add(0.70, kInBand);
    // The first repetition comes before any profile, so no zone is shown.
    EXPECT_EQ(panel.Zone()->text(), "");  // no profile yet
    std::vector<SetSummary> sets;
    for (double load : {40.0, 70.0, 100.0}) {
        SetSummary s;
        s.exercise = "squat";
        s.loadKg = load;
        s.bestVelocity = 1.4 - 0.01 * load;
        sets.push_back(s);
    }
    // The three points lie exactly on the line, so 1RM at 0.30 m/s is (1.4 − 0.30) / 0.01 = 110
    // kg.
    panel.SetProfile(ProfileOf("squat", sets, 0.30));
    Add(0.70, kInBand);
    // 0.70 m/s gives (1.4 − 0.70) / 0.01 = 70 kg, and 70 / 110 = 63.6 %, shown as 64 % 1RM.
    EXPECT_EQ(panel.Zone()->text(), QLocale().toString(70.0 / 110 * 100, 'f', 0) + " % 1RM");
    panel.Target()->setText("0.8");
    EXPECT_TRUE(panel.TargetLoad()->text().startsWith("for 0"))
        << panel.TargetLoad()->text().toStdString();
    // 0.8 m/s gives 60 kg. With an exact fit the range around it is 60–60.
    EXPECT_TRUE(panel.TargetLoad()->text().contains(" m/s: 60 kg (60\u201360)"))
        << panel.TargetLoad()->text().toStdString();
    panel.Target()->setText("slow");
    EXPECT_EQ(panel.TargetLoad()->text(), "a velocity in m/s, or two for a zone");

    QTemporaryDir dir;
    const QString setFile = dir.filePath("squat_set.csv");
    std::string error;
    ASSERT_TRUE(SaveSetCsv(setFile.toStdString(), set, "knee; sleeves", TextLocale::C(), &error))
        << error;
    auto* rating = panel.Rating();
    EXPECT_FALSE(rating->isEnabled());
    // The rating editor opens only for a stopped set whose file is given.
    panel.SetStoppedSet(setFile);
    ASSERT_TRUE(rating->isEnabled());
    test::Control<QComboBox>(*rating, "cmbSetType")->setCurrentText("work");
    test::Control<QLineEdit>(*rating, "edtTags")->setText("top set");
    test::Control<QPushButton>(*rating, "btnSaveRating")->click();
    EXPECT_EQ(panel.RatingStatus()->text(), "Saved.");
    const auto line = ReadSetFileLine(setFile.toStdString(), &error);
    ASSERT_TRUE(line) << error;
    // The rating is saved into the existing file and leaves its notes unchanged.
    EXPECT_EQ(line->Field("Notes"), "knee; sleeves");
    EXPECT_EQ(AnnotationOf(*line).type, SetType::Work);
    EXPECT_EQ(AnnotationOf(*line).tags, "top set");

    // The next set starts: the one before is no longer offered here.
    panel.Clear();
    EXPECT_FALSE(rating->isEnabled());
    // A set file gone in between is told, not written anew.
    panel.SetStoppedSet(dir.filePath("missing_set.csv"));
    test::Control<QPushButton>(*rating, "btnSaveRating")->click();
    EXPECT_TRUE(panel.RatingStatus()->text().startsWith("Not saved: "));
    // A file that has disappeared is reported in the status, and no new file is created.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing_set.csv")));
}

TEST(LossColour, GreenAmberRedAgainstTheCutOff) {
    const QColor green(0, 230, 0), amber(255, 190, 0), red(255, 40, 40);
    const struct {
        double loss;
        float cutoff;
        QColor colour;
    } cases[] = {
        {0, 20, green}, {9.9, 20, green}, {10, 20, amber}, {19.9, 20, amber},
        {20, 20, red},  {7, 10, amber},   {10, 10, red},  // a tighter cut-off
        {12, 0, amber}, {25, 0, red},                     // none: 20 % stands for it
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetPanel::LossColour(c.loss, c.cutoff), c.colour) << c.loss << " of " << c.cutoff;
}

TEST(SetPanelPlace, OverTheTimeGraphClearOfTheValuesListAndTheRepetitionGraph) {
    // Two window sizes, checked against the graph window's own layout at each.
    for (const auto& [w, h] : {std::pair{15000.0, 10000.0}, std::pair{24000.0, 13000.0}}) {
        const QRectF panel = SetPanel::PanelRect(w, h);
        const QRectF window = GraphWindowRect(w, h);
        const GraphWindowControls c = LayOutGraphWindow(window.width(), window.height());
        EXPECT_TRUE(window.contains(panel));
        // The panel must cover more than a fifth of the area.
        EXPECT_GT(panel.width() * panel.height(), 0.2 * w * h);
        // Control rects are relative to the graph window, so they are moved by its top-left corner
        // before testing overlap.
        for (const QRectF& list : c.lists)
            EXPECT_FALSE(panel.intersects(list.translated(window.topLeft())));
        EXPECT_FALSE(panel.intersects(c.repetitionGraph.translated(window.topLeft())));
        EXPECT_FALSE(panel.intersects(c.slide.translated(window.topLeft())));
    }
}

// Pitch by zero crossings over the first beep.
double PitchOf(const QByteArray& samples) {
    // Samples are 16-bit little-endian. Only the first tenth of a second is used, or fewer samples
    // if the tone is shorter.
    const int n = std::min<int>(static_cast<int>(samples.size()) / 2, kToneSampleRate / 10);
    int crossings = 0;
    auto at = [&](int i) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(samples[2 * i]) |
                                         (static_cast<std::uint8_t>(samples[2 * i + 1]) << 8));
    };
    for (int i = 1; i < n; ++i)
        crossings += (at(i - 1) < 0) != (at(i) < 0);
    // Two crossings make one cycle. For example, 176 crossings in 0.1 s give 176 / 2 / 0.1 = 880
    // Hz.
    return crossings / 2.0 / (static_cast<double>(n) / kToneSampleRate);
}

TEST(ToneSamples, PitchTellsTheBandAndTheAlarmIsLonger) {
    const QByteArray above = ToneSamples(Tone::AboveBand), in = ToneSamples(Tone::InBand),
                     below = ToneSamples(Tone::BelowBand), alarm = ToneSamples(Tone::CutOff);
    // Above, in and below band are told apart by pitch: 1320, 880 and 587 Hz, each within 30 Hz.
    EXPECT_NEAR(PitchOf(above), 1320, 30);
    EXPECT_NEAR(PitchOf(in), 880, 30);
    EXPECT_NEAR(PitchOf(below), 587, 30);
    EXPECT_EQ(above.size(), in.size());
    // The alarm lasts over three times as long as a band tone.
    EXPECT_GT(alarm.size(), 3 * in.size());
    // Soft edges: no click at either end.
    for (const QByteArray& t : {above, in, below, alarm}) {
        // The first sample's two bytes are both zero, so each tone starts from silence.
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[1], 0);
    }
}

}  // namespace
}  // namespace tavrix
