/*
 * Drives a shown Graph widget through its public calls and simulated mouse input, checking its
 * data, axes, cursors and drawing. The fixture builds the shared time graph at 900 by 450 pixels
 * and waits until it has been drawn. The helpers at() and xAt() then convert between time-axis
 * values and widget pixels through the underlying QCustomPlot. Tests append points, then either
 * call repaintNow to draw at once or wait for the graph's own queued frame. They read back what
 * each plot's plottable drew: line points, bars and computed columns.
 */
#include "graphs/kit/graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <qcustomplot.h>
#include <QSignalSpy>
#include <QTest>

#include "graph_fixture.h"
#include "graphs/kit/envelope_plottable.h"
#include "graphs/kit/minmax_envelope.h"
#include "graphs/kit/shared_x_series.h"
#include "support/qt_printers.h"

using tavrix::kit::Graph;
using namespace tavrix::kit::testing;

namespace {

class GraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        buildTimeGraph(g);
        g.resize(900, 450);
        g.show();
        // Let the window's own first layout and queued replot happen before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        QCoreApplication::processEvents();
        // Draws once more, so the axis rect used by at() and xAt() reflects the settled layout.
        g.repaintNow();
    }

    QCustomPlot* plot() { return g.customPlot(); }
    // Pixel point for a time value, at the vertical middle of the axis rect so mouse events land
    // inside the plot area.
    QPointF at(double x) {
        const QRect r = plot()->axisRect()->rect();
        return {plot()->xAxis->coordToPixel(x), r.center().y() + 0.0};
    }
    // Inverse of at() along x: the time value under a pixel column. Drag tests compare against it
    // because mouse positions are rounded to whole pixels.
    double xAt(double pixel) { return plot()->xAxis->pixelToCoord(pixel); }

    Graph g;
};

// Lookups by name return 0 when nothing matches. Getters and appendValue throw std::out_of_range
// for index 0 or past the end. Axis 1 is the x axis, so Y_speed, the second y axis, is 3, and
// Plot-1, the sixth plot added, is 6.
TEST_F(GraphTest, CollectionsAreNumberedFromOneAndFoundByName) {
    EXPECT_EQ(g.axisCount(), 4);
    EXPECT_EQ(g.axisIndex("X_time"), 1);
    EXPECT_EQ(g.axisIndex("Y_speed"), 3);
    EXPECT_EQ(g.axisCaption(3), "Speed (mm/sec)");
    EXPECT_EQ(g.axisIndex("Y_nothing"), 0);
    EXPECT_EQ(g.plotCount(), 6);
    EXPECT_EQ(g.plotIndex("Plot-1"), 6);
    EXPECT_EQ(g.plotName(1), "shift");
    EXPECT_EQ(g.cursorIndex("Cursor_2"), 2);
    EXPECT_EQ(g.annotationIndex("Dt"), 2);
    EXPECT_EQ(g.caption(), "Time");
    EXPECT_THROW(g.plotName(0), std::out_of_range);
    EXPECT_THROW(g.appendValue(7, 1.0, 1.0f), std::out_of_range);
    EXPECT_THROW(g.cursorX(3), std::out_of_range);
}

TEST_F(GraphTest, AppendedValuesStartAtZeroAndAdvanceByTheirIncrements) {
    g.appendValue(1, 10.0, 0.5f);  // the first value sits at 0 whatever its increment
    g.appendValue(1, 11.0, 0.25f);
    g.appendValue(1, 12.0, 0.0f);   // an increment of 0 is allowed
    g.appendValue(1, 13.0, -3.0f);  // a negative one counts as 0
    g.appendValue(1, 14.0, 1.0f);
    const auto& s = g.plotData(1);
    ASSERT_EQ(s.size(), 5u);
    // A running sum from 0: +0.25, +0, +0 for the clamped negative, then +1, ending at 1.25. The
    // first value's own 0.5 is never used.
    const std::vector<double> xs{0.0, 0.25, 0.25, 0.25, 1.25};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_DOUBLE_EQ(s.x(i), xs[i]);
        EXPECT_EQ(s.y(i), 10.0 + i);
    }
    EXPECT_EQ(g.plotData(6).size(), 0u);
}

// appendToAll gives values[i] to plot i+1 and advances x by 1. The seventh value has no plot to go
// to, and a shorter vector reaches only the plots it covers.
TEST_F(GraphTest, AppendToAllGivesValueIToPlotIAtStepsOfOne) {
    for (int k = 0; k < 3; ++k) {
        const std::vector<float> values{1.0f + k, 2.0f + k, 3.0f + k, 4.0f, 5.0f, 6.0f, 99.0f};
        g.appendToAll(values);
    }
    g.appendToAll(std::vector<float>{7.0f});  // shorter: only plot 1
    for (int p = 1; p <= 6; ++p) {
        const auto& s = g.plotData(p);
        ASSERT_EQ(s.size(), p == 1 ? 4u : 3u) << "plot " << p;
        // Three rows give x values 0, 1 and 2 in every plot.
        EXPECT_EQ(s.x(2), 2.0);
        EXPECT_EQ(s.y(0), static_cast<double>(p));
    }
    // Plot 1's fourth point comes from the one-element call and continues the same run of x.
    EXPECT_EQ(g.plotData(1).x(3), 3.0);
    EXPECT_EQ(g.plotData(1).y(3), 7.0);
}

// Clearing one plot leaves the others alone. A cleared plot restarts x at 0, while plot 6
// continues after its x values of 0 to 4, so its next point is at 5.
TEST_F(GraphTest, ClearingEmptiesPlotsAndRestartsTheirXAtZero) {
    for (int i = 0; i < 5; ++i) {
        g.appendValue(1, i, 1.0f);
        g.appendValue(6, i, 1.0f);
    }
    g.clearPlot(1);
    EXPECT_EQ(g.plotData(1).size(), 0u);
    EXPECT_EQ(g.plotData(6).size(), 5u);
    g.appendValue(1, 42, 1.0f);
    g.appendValue(6, 42, 1.0f);
    EXPECT_EQ(g.plotData(1).x(0), 0.0);
    EXPECT_EQ(g.plotData(6).x(5), 5.0);

    g.clearPlots();
    g.repaintNow();
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(g.plotData(p).size(), 0u);
        // After clearPlots and a redraw, no plot draws anything, neither bars nor line points.
        EXPECT_EQ(g.plottable(p)->drawnBars() + g.plottable(p)->drawnLinePoints(), 0);
    }
    // Even with a non-zero increment, the first point after a clear sits at x 0.
    g.appendValue(6, 3.0, 0.7f);
    EXPECT_EQ(g.plotData(6).x(0), 0.0);
}

TEST_F(GraphTest, AxisRangeIsSetInOneStepAndBadRangesAreRefused) {
    EXPECT_TRUE(g.setAxisRange(3, -1200, 1200));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Setting 2000..3000 one end at a time would pass through a bad range; in one step it works.
    EXPECT_TRUE(g.setAxisRange(3, 2000, 3000));
    EXPECT_EQ(g.axisMinimum(3), 2000);
    EXPECT_EQ(g.axisMaximum(3), 3000);
    // An empty range (5..5), a reversed one, and NaN or infinite ends are all refused, leaving the
    // previous 2000..3000 in place.
    for (auto [lo, hi] :
         std::vector<std::pair<double, double>>{{5, 5}, {6, 5}, {nan, 1}, {0, inf}, {-inf, 0}}) {
        EXPECT_FALSE(g.setAxisRange(3, lo, hi)) << lo << " .. " << hi;
        EXPECT_EQ(g.axisMinimum(3), 2000);
        EXPECT_EQ(g.axisMaximum(3), 3000);
    }
}

// Plot 1 holds 10*i at x 0.1*i, so the cursor at 1.0 reads i = 10, giving 100. At 2.52 the nearest
// point is 2.5, i = 25, giving 250. Plot 6 holds -i, so switching cursor 2 to it reads -25.
TEST_F(GraphTest, CursorsReadThePlotValueNearestTheirPosition) {
    QSignalSpy moved(&g, &Graph::cursorMoved);
    for (int i = 0; i <= 40; ++i) {
        g.appendValue(1, i * 10.0, 0.1f);  // speed: 0, 10, ... at x = 0, 0.1, ...
        g.appendValue(6, -i * 1.0, 0.1f);
    }
    g.setCursorX(1, 1.0);
    g.setCursorX(2, 2.52);
    EXPECT_EQ(g.cursorX(2), 2.52);
    EXPECT_DOUBLE_EQ(g.cursorY(1), 100.0);
    EXPECT_DOUBLE_EQ(g.cursorY(2), 250.0);  // nearest point is x = 2.5
    g.setCursorPlot(2, 6);
    EXPECT_DOUBLE_EQ(g.cursorY(2), -25.0);
    EXPECT_EQ(moved.count(), 0) << "moving a cursor from code raises nothing";

    g.clearPlots();
    // With no points left, a cursor reads 0.
    EXPECT_EQ(g.cursorY(1), 0.0);
}

// Appends only schedule a redraw. The spy counts QCustomPlot's afterReplot: none while the loop
// runs, and exactly one once the event loop gets control.
TEST_F(GraphTest, AppendsAreDrawnTogetherOnTheNextFrameOnly) {
    QSignalSpy frames(plot(), &QCustomPlot::afterReplot);
    for (int i = 0; i < 20000; ++i) {
        g.appendValue(1, std::sin(i * 0.01) * 500, 0.000125f);
        g.appendValue(6, i * 0.01, 0.000125f);
    }
    EXPECT_EQ(frames.count(), 0) << "no frame is drawn while appending";
    // wait runs the event loop until the queued frame is drawn, for up to five seconds.
    ASSERT_TRUE(frames.wait(5000));
    EXPECT_EQ(frames.count(), 1) << "twenty thousand appends make one frame";
    EXPECT_GT(g.plottable(1)->drawnBars() + g.plottable(1)->drawnLinePoints(), 0);
}

TEST_F(GraphTest, FewPointsAreDrawnAsALineThroughThem) {
    for (int i = 0; i < 50; ++i) {
        g.appendValue(1, i * 10.0, 0.1f);
    }
    // Points are 0.1 apart, so the view 1.05..3.05 holds x 1.1 through 3.0, twenty points. The
    // plottable adds one point past each end so the line reaches the edges.
    ASSERT_TRUE(g.setAxisRange(1, 1.05, 3.05));
    g.repaintNow();
    // x = 1.1 ... 3.0 in view, and one point beyond each end.
    EXPECT_EQ(g.plottable(1)->drawnLinePoints(), 20 + 2);
    EXPECT_EQ(g.plottable(1)->drawnBars(), 0);
}

// 200000 points 0.000125 apart span about 25 seconds, too many for a line. The plottable draws
// min-max bars per pixel column: more than half the axis rect's width and at most one more than
// it.
TEST_F(GraphTest, LongSeriesAreDrawnAsColumnBarsThatKeepThePeaks) {
    g.setAxisAutoScale(1, true);
    const int spike = 123457;
    for (int i = 0; i < 200000; ++i) {
        const double y = i == spike ? 1100.0 : std::sin(i * 0.001) * 100;
        g.appendValue(1, y, 0.000125f);
    }
    g.repaintNow();
    const double last = g.plotData(1).lastX();
    // Auto-scale puts the time axis at 0 and stretches it to the last x plus at most 30%.
    EXPECT_EQ(g.axisMinimum(1), 0.0);
    EXPECT_GE(g.axisMaximum(1), last) << "the time axis follows the data";
    EXPECT_LE(g.axisMaximum(1), last * 1.3);
    const int width = plot()->axisRect()->width();
    EXPECT_GT(g.plottable(1)->drawnBars(), width / 2);
    EXPECT_LE(g.plottable(1)->drawnBars(), width + 1);

    // The spike, one point in two hundred thousand, is on screen in the plot's colour.
    const QImage image = plot()->toPixmap().toImage();
    const double spikeX = plot()->xAxis->coordToPixel(g.plotData(1).x(spike));
    const double spikeY = plot()->yAxis2->coordToPixel(1100.0);  // Y_speed
    const double calmY = plot()->yAxis2->coordToPixel(500.0);    // above the sine, below the spike
    bool spikeShown = false;
    bool calmShown = false;
    for (int dx = -1; dx <= 1; ++dx) {
        // Checks one pixel below the spike's top, within a pixel either side. It also checks 40
        // pixels to the right at y 500, which neither the sine (at most 100) nor the spike reaches
        // there.
        spikeShown |= image.pixelColor(int(spikeX) + dx, int(spikeY) + 1) == QColor(Qt::red);
        calmShown |= image.pixelColor(int(spikeX) + 40 + dx, int(calmY)) == QColor(Qt::red);
    }
    EXPECT_TRUE(spikeShown);
    EXPECT_FALSE(calmShown);

    // Further frames at the same scale reuse the columns; a zoom computes them afresh from the
    // full series.
    g.appendValue(1, 0.0, 0.000125f);
    g.repaintNow();
    // One more point at an unchanged scale recomputes at most a few columns near the end.
    EXPECT_LE(g.plottable(1)->computedColumns(), 3u);
    ASSERT_TRUE(g.setAxisRange(1, 15.0, 15.5));
    g.repaintNow();
    // Zooming to half a second changes the column width, so more than half the width's worth of
    // columns are computed again.
    EXPECT_GT(g.plottable(1)->computedColumns(), std::size_t(width / 2));
}

// Only 2, 3, 6 and 9 are accepted. Mode 6 turns on QCustomPlot's rectangle zoom, 3 turns on range
// dragging, and 2 and 9 turn on neither. A refused number returns false and keeps the last
// accepted mode, 9.
TEST_F(GraphTest, InteractionModesTakeOnlyTheKitNumbers) {
    struct Case {
        int mode;
        QCP::SelectionRectMode rect;
        bool drag;
    };
    for (Case c : {Case{6, QCP::srmZoom, false}, Case{3, QCP::srmNone, true},
                   Case{2, QCP::srmNone, false}, Case{9, QCP::srmNone, false}}) {
        ASSERT_TRUE(g.setInteractionMode(c.mode));
        EXPECT_EQ(g.interactionMode(), c.mode);
        EXPECT_EQ(plot()->selectionRectMode(), c.rect) << "mode " << c.mode;
        EXPECT_EQ(plot()->interactions().testFlag(QCP::iRangeDrag), c.drag) << "mode " << c.mode;
    }
    for (int bad : {0, 1, 4, 5, 7, 8, 10, -2}) {
        EXPECT_FALSE(g.setInteractionMode(bad));
        EXPECT_EQ(g.interactionMode(), 9);
    }
}

// Dragging 100 pixels left moves the view right by the time those pixels span. The drag turns
// auto-scale off, so a later repaint does not snap the axis back to the data.
TEST_F(GraphTest, PanModeDragsTheViewAndEndsAutoScaling) {
    g.setAxisAutoScale(1, true);
    for (int i = 0; i < 100; ++i) {
        g.appendValue(1, i, 0.1f);
    }
    g.repaintNow();
    ASSERT_TRUE(g.setInteractionMode(3));
    const double lo = g.axisMinimum(1);
    const double hi = g.axisMaximum(1);
    const QPointF from = at(5.0);
    const QPointF to = from - QPointF(100, 0);
    // Taken from the pixel mapping rather than fixed, because mouse positions fall on whole
    // pixels.
    const double shift = xAt(from.x()) - xAt(to.x());
    drag(plot(), from, to);
    EXPECT_NEAR(g.axisMinimum(1), lo + shift, 1e-6);
    EXPECT_NEAR(g.axisMaximum(1), hi + shift, 1e-6);
    EXPECT_FALSE(g.axisAutoScale(1));
    g.repaintNow();
    EXPECT_NEAR(g.axisMinimum(1), lo + shift, 1e-6) << "the user's view is kept";
}

// The rectangle spans x 2 to 4 and reaches 40 pixels above and below the middle. The x range may
// be off by one pixel's width, and axis 3 must shrink from its 2400 span.
TEST_F(GraphTest, ZoomModeZoomsIntoTheDraggedRectangle) {
    ASSERT_TRUE(g.setInteractionMode(6));
    const QPointF from = at(2.0) - QPointF(0, 40);
    const QPointF to = at(4.0) + QPointF(0, 40);
    const double pixel = xAt(1) - xAt(0);  // mouse positions are whole pixels
    drag(plot(), from, to);
    EXPECT_NEAR(g.axisMinimum(1), 2.0, pixel);
    EXPECT_NEAR(g.axisMaximum(1), 4.0, pixel);
    EXPECT_LT(g.axisMaximum(3) - g.axisMinimum(3), 2400.0) << "y axes zoom too";
}

// Cursors sit at 2 and 6. Pressing at 5 picks cursor 2, which is 1 away against 3, and cursor 1
// must not move.
TEST_F(GraphTest, CursorModeDragsTheNearestCursorAndReportsIt) {
    for (int i = 0; i <= 100; ++i) {
        g.appendValue(1, i, 0.1f);
    }
    g.setCursorX(1, 2.0);
    g.setCursorX(2, 6.0);
    g.repaintNow();
    ASSERT_TRUE(g.setInteractionMode(2));
    QSignalSpy moved(&g, &Graph::cursorMoved);
    const QPointF from = at(5.0);  // nearer to cursor 2
    const QPointF to = at(7.5);
    drag(plot(), from, to);

    // At least one report comes while dragging and one at release, and every report names cursor
    // 2.
    ASSERT_GE(moved.count(), 2);
    for (const auto& args : moved) {
        EXPECT_EQ(args.at(0).toInt(), 2);
    }
    // Argument 3 is true for reports during the drag and false for the last one; arguments 1 and 2
    // are the cursor's x and y.
    EXPECT_TRUE(moved.first().at(3).toBool()) << "tracking while dragged";
    const auto last = moved.last();
    EXPECT_FALSE(last.at(3).toBool()) << "not tracking at the release";
    EXPECT_DOUBLE_EQ(last.at(1).toDouble(), xAt(to.x()));
    EXPECT_DOUBLE_EQ(last.at(2).toDouble(), g.cursorY(2));
    EXPECT_DOUBLE_EQ(g.cursorX(2), xAt(to.x()));
    EXPECT_EQ(g.cursorX(1), 2.0);
}

// In mode 9 a drag shifts both cursors by the same amount, keeping their 4-unit gap.
TEST_F(GraphTest, MeasureMoveShiftsEveryCursorTogether) {
    g.setCursorX(1, 2.0);
    g.setCursorX(2, 6.0);
    ASSERT_TRUE(g.setInteractionMode(9));
    QSignalSpy moved(&g, &Graph::cursorMoved);
    const QPointF from = at(4.0);
    const QPointF to = at(5.0);
    drag(plot(), from, to);
    const double shift = xAt(to.x()) - xAt(from.x());
    EXPECT_DOUBLE_EQ(g.cursorX(1), 2.0 + shift);
    EXPECT_DOUBLE_EQ(g.cursorX(2), 6.0 + shift);
    EXPECT_NEAR(g.cursorX(2) - g.cursorX(1), 4.0, 1e-9);
    ASSERT_GE(moved.count(), 2);
    EXPECT_FALSE(moved.last().at(3).toBool());
}

// A double-click at x 3 in the fixture's mode raises doubleClicked exactly once.
TEST_F(GraphTest, DoubleClickIsReported) {
    QSignalSpy clicked(&g, &Graph::doubleClicked);
    QTest::mouseDClick(plot(), Qt::LeftButton, {}, at(3.0).toPoint());
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace

namespace {

// The same data into a graph of plots of their own and into one whose position and speed
// share their x: every frame must be the same picture, and the cursors read the same values.
TEST_F(GraphTest, PlotsSharingTheirXDrawWhatPlotsOfTheirOwnDraw) {
    // One series of two columns against a single x; each appendRow adds one x step and one value
    // per column.
    tavrix::kit::SharedXSeries series(2);
    Graph shared;
    buildTimeGraph(shared);
    // Column 0 feeds plot 6 (Plot-1, on Y_shift) and column 1 feeds plot 1 (shift, on Y_speed),
    // the same plots g fills by appendValue.
    shared.sharePlot(6, series, 0);
    shared.sharePlot(1, series, 1);
    shared.resize(g.size());
    shared.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shared));
    for (Graph* graph : {&g, &shared}) {
        graph->setAxisAutoScale(1, true);
        graph->setAxisAutoScale(2, true);
    }

    // Squat-like motion at uneven periods, some of them 0 or negative as a board may send.
    const float periods[] = {0.000125f, 0.00025f, 0.000125f, 0.0f, -0.0001f, 0.0005f};
    // Feeds the same rows to both graphs. Only a feed starting at 0 uses step 0 for its first
    // point; the other points cycle through periods, including 0 and a negative that plots count
    // as 0.
    auto feed = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const double position = -500 * (1 - std::cos(i * 2e-4));
            const double speed = 100 * std::sin(i * 2e-4) + (i % 7) * 3.0;
            const float dx = i == from && from == 0 ? 0.0f : periods[i % 6];
            g.appendValue(6, position, dx);
            g.appendValue(1, speed, dx);
            const double row[] = {position, speed};
            series.appendRow(dx, row);
        }
        // The shared graph learns of new rows only through this one call per batch.
        shared.pointsAdded();
    };
    // Both graphs must match on their axis ranges, on every pixel of a grab, and on cursor
    // readings at x values inside the data and far past it, up to 1e9.
    auto expectSamePicture = [&](const char* what) {
        SCOPED_TRACE(what);
        g.repaintNow();
        shared.repaintNow();
        for (int axis = 1; axis <= 3; ++axis) {
            EXPECT_EQ(g.axisMinimum(axis), shared.axisMinimum(axis)) << "axis " << axis;
            EXPECT_EQ(g.axisMaximum(axis), shared.axisMaximum(axis)) << "axis " << axis;
        }
        EXPECT_TRUE(g.grab().toImage() == shared.grab().toImage());
        for (double x : {0.0, 0.3, 7.77, 41.0, 1e9}) {
            g.setCursorX(1, x);
            shared.setCursorX(1, x);
            EXPECT_EQ(g.cursorY(1), shared.cursorY(1)) << "at " << x;
        }
    };

    feed(0, 2000);
    expectSamePicture("a few points, drawn as a line");
    // 2000 points still draw as a line; 300000 switch the drawing to bars.
    feed(2000, 300'000);
    expectSamePicture("many points, drawn as bars");
    for (Graph* graph : {&g, &shared}) {
        graph->setAxisRange(1, 10.0, 10.2);
    }
    expectSamePicture("a zoom drawn as a line again");

    // A clear of the plots and a new start.
    g.clearPlots();
    shared.clearPlots();
    // Clearing the shared graph leaves plot 1, which reads the shared series, empty.
    EXPECT_TRUE(shared.plotData(1).empty());
    for (Graph* graph : {&g, &shared}) {
        graph->setAxisAutoScale(1, true);
    }
    // feed starts again at 0, so its first step is 0, as a fresh series needs.
    feed(0, 5000);
    expectSamePicture("after a clear");
}

}  // namespace
