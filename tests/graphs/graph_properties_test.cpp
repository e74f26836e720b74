// Axis ranges applied through ApplyAxisRange, the graph files they write, their restore, and the
// graph properties dialog that drives them.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "graph_window_fixture.h"
#include "graphs/frm_edit_grafici.h"
#include "graphs/graph_designs.h"
#include "graphs/kit/numeric_box.h"

namespace tavrix::test {
namespace {

using GraphProperties = GraphWindowFixture;

// The range of an axis as a graph file holds it.
std::optional<std::pair<double, double>> FileRange(const QString& path, const QString& axis) {
    // A missing or unreadable file gives no range; so does text that is not JSON, which parses to
    // an empty object whose "axes" is an empty array. An axis entry without "minimum" or "maximum"
    // reads those as 0.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& a : root.value("axes").toArray()) {
        const QJsonObject o = a.toObject();
        // The first entry with the axis's name wins.
        if (o.value("name").toString() == axis)
            return std::pair{o.value("minimum").toDouble(), o.value("maximum").toDouble()};
    }
    return std::nullopt;
}

TEST_F(GraphProperties, ScalingTheSpeedAxisToATestMovesBarMarksAndRepetitionAxis) {
    // With these limits the band's marks land at 90% and 110% of Vmax, 900 and 1100 mm/s, as
    // checked below.
    parameters.Vmax = 1000;
    parameters.UpperLimitPct = 110;
    parameters.LowerLimitPct = 90;
    const double m = 1200;  // 1.2 x Vmax
    // Graph 0, axis 3 is the time graph's speed axis; the checks that follow show it is also what
    // the bar and the repetition graph's speed axis follow.
    ASSERT_TRUE(w->ApplyAxisRange(0, 3, -m, m));

    const kit::Graph& time = *w->Grafico()[0];
    EXPECT_EQ(time.axisMinimum(3), -1200);
    EXPECT_EQ(time.axisMaximum(3), 1200);
    // The bar runs from 0 to the axis's maximum even though the axis itself goes down to -1200.
    EXPECT_EQ(w->Slide()->minimum(), 0);
    EXPECT_EQ(w->Slide()->maximum(), 1200);
    EXPECT_EQ(w->Slide()->valuePair(1).name, "MIN");
    EXPECT_NEAR(w->Slide()->valuePair(1).value, 900, 1e-3);
    EXPECT_EQ(w->Slide()->valuePair(2).name, "MAX");
    EXPECT_NEAR(w->Slide()->valuePair(2).value, 1100, 1e-3);
    const kit::Graph& reps = *w->Grafico()[1];
    const int repSpeed = reps.axisIndex("Y_speed");
    EXPECT_EQ(reps.axisMinimum(repSpeed), 0);
    EXPECT_EQ(reps.axisMaximum(repSpeed), 1200);

    // Only the time graph's file is written.
    EXPECT_EQ(FileRange(w->GraphFile(0), "Y_speed"), std::pair(-1200.0, 1200.0));
    // The repetition graph's speed axis changes as well, yet only the time graph's own file is
    // written.
    EXPECT_FALSE(QFile::exists(w->GraphFile(1)));
    EXPECT_TRUE(prompts.messages.empty());
}

// The marks frame exactly the speeds the bar shows in the band's colour, whatever the limits.
TEST_F(GraphProperties, TheBandMarksFrameTheSpeedsTheBarColoursAsInTheBand) {
    struct Limits {
        float vmax, upper, lower;
    } cases[] = {{1000, 110, 90}, {750, 120, 80}, {1333, 105, 95}, {500, 100, 100}};
    for (const Limits& c : cases) {
        SCOPED_TRACE(c.vmax);
        parameters.Vmax = c.vmax;
        parameters.UpperLimitPct = c.upper;
        parameters.LowerLimitPct = c.lower;
        // The axis is 1.2 x Vmax rounded, for example 1.2 x 1333 = 1599.6, which rounds to 1600.
        const double m = std::round(1.2 * c.vmax);
        ASSERT_TRUE(w->ApplyAxisRange(0, 3, -m, m));
        const auto mark = [&](const char* name) {
            for (int p = 1; p <= w->Slide()->valuePairCount(); ++p)
                if (w->Slide()->valuePair(p).name == name)
                    return static_cast<float>(w->Slide()->valuePair(p).value);
            ADD_FAILURE() << "no mark " << name;
            return 0.0f;
        };
        const float min = mark("MIN"), max = mark("MAX");
        EXPECT_LE(min, max);
        EXPECT_EQ(BandColourOf(min, parameters), kInBand);
        EXPECT_EQ(BandColourOf(max, parameters), kInBand);
        // One float step beyond each mark leaves the band: towards 0 below MIN, towards 1e9 above
        // MAX. This is what makes the marks frame the band exactly rather than nearly.
        EXPECT_EQ(BandColourOf(std::nextafter(min, 0.0f), parameters), kBelowBand);
        EXPECT_EQ(BandColourOf(std::nextafter(max, 1e9f), parameters), kAboveBand);
    }
}

TEST_F(GraphProperties, AnotherAxisSavesItsOwnGraphAndLeavesTheBarAlone) {
    ASSERT_TRUE(w->ApplyAxisRange(1, 3, 0, 2.5));  // the repetition graph's duration axis
    EXPECT_EQ(w->Grafico()[1]->axisMaximum(3), 2.5);
    EXPECT_EQ(FileRange(w->GraphFile(1), "Y_duration"), std::pair(0.0, 2.5));
    EXPECT_FALSE(QFile::exists(w->GraphFile(0)));
    // 2400, 200 and 2000 are what the bar shows on opening, so an unchanged bar means it was left
    // alone.
    EXPECT_EQ(w->Slide()->maximum(), 2400);
    EXPECT_EQ(w->Slide()->valuePair(1).value, 200);
    EXPECT_EQ(w->Slide()->valuePair(2).value, 2000);
}

TEST_F(GraphProperties, RefusedRangesAndUnwritableFilesAreReportedAndChangeNothing) {
    // A folder that cannot exist: its parent is a plain file (root may write anywhere else).
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case {
        const char* what;
        QString folder;
        int graph, axis;
        double minimum, maximum;
    };
    const Case cases[] = {
        {"minimum equal to maximum", dir.path(), 0, 3, 500, 500},
        {"minimum above maximum", dir.path(), 0, 3, 800, -800},
        {"no such axis", dir.path(), 1, 4, 0, 10},
        {"no such graph", dir.path(), 2, 1, 0, 10},
        {"file cannot be written", dir.filePath("not-a-folder/sub"), 0, 3, -900, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window on each case's folder, so a case starts from the opening ranges and not
        // from an earlier case's.
        Open(c.folder);
        prompts.messages.clear();
        const double before = w->Grafico()[0]->axisMaximum(3);
        EXPECT_FALSE(w->ApplyAxisRange(c.graph, c.axis, c.minimum, c.maximum));
        // Each refusal gives exactly one message, and the checks after it show the axis, the bar
        // and both graph files are untouched.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].title, "Tavrix");
        EXPECT_EQ(w->Grafico()[0]->axisMaximum(3), before);
        EXPECT_EQ(w->Slide()->maximum(), 2400);
        EXPECT_EQ(w->Slide()->valuePair(1).value, 200);
        EXPECT_FALSE(QFile::exists(w->GraphFile(0)));
        EXPECT_FALSE(QFile::exists(w->GraphFile(1)));
    }
}

TEST_F(GraphProperties, GraphFilesAreRestoredAtTheNextStartAndByCancel) {
    ASSERT_TRUE(w->ApplyAxisRange(0, 3, -1500, 1500));
    ASSERT_TRUE(w->ApplyAxisRange(1, 2, 0, 900));
    // Mode 6 and the range below are changed on the graph directly, without ApplyAxisRange, so
    // neither reaches a file.
    w->Grafico()[0]->setInteractionMode(6);
    w->Grafico()[0]->setAxisRange(3, -50, 50);  // not saved

    // Cancel in the dialog reloads both files: the saved range comes back, the bar follows.
    w->ShowGraphProperties(0);
    frm_edit_grafici* dialog = w->PropertiesDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancel reloads from the files: the -1500..1500 range comes back, the interaction mode falls
    // back to 2 and the bar follows the speed axis to 1500.
    dialog->Cmd_Undo()->click();
    EXPECT_EQ(w->Grafico()[0]->axisMinimum(3), -1500);
    EXPECT_EQ(w->Grafico()[0]->axisMaximum(3), 1500);
    EXPECT_EQ(w->Grafico()[0]->interactionMode(), 2);
    EXPECT_EQ(w->Slide()->maximum(), 1500);

    // A new window on the same folder starts from the files.
    Open(dir.path());
    EXPECT_EQ(w->Grafico()[0]->axisMaximum(3), 1500);
    EXPECT_EQ(w->Grafico()[1]->axisMaximum(2), 900);
    EXPECT_EQ(w->Slide()->maximum(), 1500);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(GraphProperties, ABrokenGraphFileLeavesTheDesignLookSilently) {
    for (int i = 0; i < kGraphCount; ++i) {
        QFile file(w->GraphFile(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Graph 0 gets text that is not JSON; graph 1 gets valid JSON naming an axis it does not
        // have. Either way the design's 2400 stays and no message is shown.
        file.write(i == 0 ? "not json at all" : R"({"axes": [{"name": "nope"}]})");
    }
    Open(dir.path());
    EXPECT_EQ(w->Grafico()[0]->axisMaximum(3), 2400);
    EXPECT_EQ(w->Grafico()[1]->axisMaximum(2), 2400);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(GraphProperties, ADoubleClickOpensTheDialogOnThatGraph) {
    // A double click on the repetition graph opens the dialog on graph 1.
    QTest::mouseDClick(w->Grafico()[1]->customPlot(), Qt::LeftButton, {},
                       w->Grafico()[1]->customPlot()->rect().center());
    frm_edit_grafici* dialog = w->PropertiesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Graph Property settings");
    EXPECT_EQ(dialog->SelectedGraph(), 1);
    // sldTicks chooses the graph; sldSelectAxis's maximum is that graph's last axis index, 3 here
    // and 4 for the time graph.
    EXPECT_EQ(dialog->sldTicks()->value(), 1);
    EXPECT_EQ(dialog->sldSelectAxis()->maximum(), 3);
    EXPECT_EQ(dialog->sldSelectAxis()->value(), 1);
    EXPECT_EQ(dialog->Lbl_asse()->text(), QString("N\u00B0 Repetitions"));
    // The range boxes follow the newly selected graph.
    EXPECT_EQ(dialog->AxisMin()->value(), w->Grafico()[1]->axisMinimum(1));
    EXPECT_EQ(dialog->AxisMax()->value(), w->Grafico()[1]->axisMaximum(1));

    // The graph slider back to the time graph: four axes.
    dialog->sldTicks()->setValue(0);
    EXPECT_EQ(dialog->SelectedGraph(), 0);
    EXPECT_EQ(dialog->sldSelectAxis()->maximum(), 4);
    EXPECT_EQ(dialog->Lbl_asse()->text(), "Sec");
    dialog->sldSelectAxis()->setValue(3);
    EXPECT_EQ(dialog->Lbl_asse()->text(), "Speed (mm/sec)");
    // The time graph's speed axis still has its opening range of -2400..2400.
    EXPECT_EQ(dialog->AxisMin()->value(), -2400);
    EXPECT_EQ(dialog->AxisMax()->value(), 2400);
}

TEST_F(GraphProperties, UpdateAppliesTheBoxesToTheChosenAxis) {
    w->ShowGraphProperties(0);
    frm_edit_grafici* dialog = w->PropertiesDialog();
    dialog->sldSelectAxis()->setValue(3);
    dialog->AxisMin()->setValue(-600);
    dialog->AxisMax()->setValue(600);
    // Update applies the boxes through the same path as ApplyAxisRange: the axis changes, the bar
    // follows and the file is written.
    dialog->UpdateAxis()->click();
    EXPECT_EQ(w->Grafico()[0]->axisMinimum(3), -600);
    EXPECT_EQ(w->Slide()->maximum(), 600);
    EXPECT_EQ(FileRange(w->GraphFile(0), "Y_speed"), std::pair(-600.0, 600.0));

    // A refused range is reported and the dialog stays open.
    dialog->AxisMin()->setValue(700);
    dialog->UpdateAxis()->click();
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(w->Grafico()[0]->axisMinimum(3), -600);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(GraphProperties, TheModeSliderSetsTheSelectedGraphsInteraction) {
    w->ShowGraphProperties(1);
    frm_edit_grafici* dialog = w->PropertiesDialog();
    // modes[position] is the interaction mode expected at each slider position; positions 2 and 3
    // both give 2.
    const int modes[] = {6, 3, 2, 2, 9};  // Zoom, Pan, unlabelled, Cursor Measurements, Move
    // Ending on position 1 again shows that a position already left sets its mode again.
    for (int position : {0, 1, 2, 3, 4, 1}) {
        dialog->GraphMode()->setValue(position);
        EXPECT_EQ(w->Grafico()[1]->interactionMode(), modes[position]) << "position " << position;
    }
    EXPECT_EQ(w->Grafico()[0]->interactionMode(), 2);  // the other graph is untouched
}

}  // namespace
}  // namespace tavrix::test
