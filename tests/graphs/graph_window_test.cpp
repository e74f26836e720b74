// The graph window filled by a streamed session: layout, views and the time toggle, what the
// analysis publishes, live charting, the cursor readouts and a reset.

#include <qcustomplot.h>
#include <QSignalSpy>
#include <cmath>

#include "graph_window_fixture.h"
#include "graphs/graph_designs.h"
#include "graphs/kit/kit_color.h"
#include "graphs/kit/minmax_envelope.h"

namespace tavrix::test {
namespace {

using GraphWindow = GraphWindowFixture;
using kit::MinMaxEnvelope;

QRect Pixels(const QRectF& twips, const QWidget* w) {
    return TwipsScale::For(w).ToPixels(twips.left(), twips.top(), twips.width(), twips.height());
}

TEST_F(GraphWindow, LaysItselfAndItsControlsOutForTwoSizes) {
    for (const QSize size : {QSize(1200, 800), QSize(800, 500)}) {
        SCOPED_TRACE(size.width());
        LayOut(size.width(), size.height());
        const TwipsScale scale = TwipsScale::For(w);
        const double mainW = scale.ToTwips(size.width()), mainH = scale.ToTwips(size.height());
        EXPECT_EQ(w->geometry(), Pixels(GraphWindowRect(mainW, mainH), w));
        // Directly below the header's 12 % and 75 % high.
        EXPECT_NEAR(w->y(), 0.12 * size.height(), 1);
        EXPECT_NEAR(w->height(), 0.75 * size.height(), 1);

        const GraphWindowControls c =
            LayOutGraphWindow(scale.ToTwips(w->width()), scale.ToTwips(w->height()));
        EXPECT_EQ(w->Slide()->QWidget::geometry(), Pixels(c.slide, w));
        EXPECT_EQ(w->Grafico()[0]->geometry(), Pixels(c.timeGraph, w));
        EXPECT_EQ(w->Num_vel()->geometry(), w->Grafico()[0]->geometry());
        EXPECT_EQ(w->Grafico()[1]->geometry(), Pixels(c.repetitionGraph, w));
        // Edge to edge across the window, in pixels too.
        EXPECT_EQ(w->Grafico()[0]->x(), w->Slide()->x() + w->Slide()->width());
        EXPECT_EQ(w->Grafico()[1]->x(), w->Grafico()[0]->x() + w->Grafico()[0]->width());
        EXPECT_NEAR(w->Grafico()[1]->x() + w->Grafico()[1]->width(), w->width(), 1);
        EXPECT_EQ(w->Lbl_valori()->geometry(), Pixels(c.heading, w));
        const ValuesTableView& table = *w->ValuesTable();
        for (std::size_t i = 0; i < kValueListColumns; ++i) {
            EXPECT_EQ(w->Txt_dettaglio()[i]->geometry(), Pixels(c.titles[i], w));
            const int column = static_cast<int>(i);
            EXPECT_EQ(table.ColumnRect(column), Pixels(c.lists[i], w));
            if (i > 0) {
                EXPECT_EQ(table.ColumnRect(column).x(),
                          table.ColumnRect(column - 1).x() + table.ColumnRect(column - 1).width());
            }
        }
        EXPECT_NEAR(table.ColumnRect(14).right() + 1, w->width(), 1);
        EXPECT_EQ(table.ColumnRect(0).bottom() + 1, w->height());
    }
}

TEST_F(GraphWindow, ShowsItsColumnsAndStartsWithTheNumericDisplay) {
    const char* titles[] = {"N\xB0Rep", "Time",        "Duration",    "Shift",       "AVGspeed",
                            "MAXspeed", "TonMAXspeed", "SonMAXspeed", "Duration",    "Shift",
                            "AVGspeed", "MAXspeed",    "TonMAXspeed", "SonMAXspeed", "NOTE"};
    // The backgrounds as drawn, below the (absent) rows.
    const ValuesTableView& table = *w->ValuesTable();
    const QImage drawn = table.viewport()->grab().toImage();
    for (std::size_t i = 0; i < kValueListColumns; ++i) {
        EXPECT_EQ(w->Txt_dettaglio()[i]->text(), QString::fromLatin1(titles[i]));
        const int column = static_cast<int>(i);
        const QColor base =
            drawn.pixelColor(table.columnViewportPosition(column) + table.columnWidth(column) / 2,
                             drawn.height() / 2);
        const QColor expected = i == 14              ? QColor(0, 255, 0)
                                : (i >= 2 && i <= 7) ? QColor(255, 255, 0)
                                                     : QColor(255, 255, 255);
        EXPECT_EQ(base, expected) << "column " << i;
    }
    const QString heading = w->Lbl_valori()->text();
    EXPECT_EQ(heading.size(), 156);
    EXPECT_EQ(heading.indexOf("ABSOLUTE VALUES"), 5);
    EXPECT_EQ(heading.indexOf("CONCENTRIC PHASE"), 5 + 15 + 41);
    EXPECT_EQ(heading.indexOf("ECCENTRIC PHASE"), 61 + 16 + 64);

    EXPECT_TRUE(w->Grafico()[0]->isHidden());
    EXPECT_FALSE(w->TimeGraphVisible());
    EXPECT_TRUE(w->Num_vel()->isVisible());
    EXPECT_TRUE(w->Grafico()[1]->isVisible());
    EXPECT_TRUE(w->Slide()->isVisible());
    // No graph files: design looks, and no message.
    EXPECT_EQ(w->Grafico()[0]->axisMaximum(kTimeSpeedAxis), 2400);
    EXPECT_EQ(w->Slide()->valuePair(1).value, 200);
    EXPECT_EQ(w->Slide()->valuePair(2).value, 2000);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(GraphWindow, EachViewPlacesTheGraphsAndReportsItsCheckMarks) {
    QSignalSpy checks(w, &Frm_grafici::viewChecksChanged);
    const QRect timeTwoGraph = w->Grafico()[0]->geometry();
    const QRect repsTwoGraph = w->Grafico()[1]->geometry();
    const int E = w->Slide()->x() + w->Slide()->width();

    struct View {
        const char* name;
        void (*run)(Frm_grafici&);
        bool timeVisible, repsVisible;
        bool checkTime, checkReps, checkBoth;
    };
    const View views[] = {
        {"repetitions", [](Frm_grafici& g) { g.ShowRepetitionGraph(); }, false, true, false, true,
         false},
        {"time", [](Frm_grafici& g) { g.TimeView(); }, true, false, true, false, false},
        {"both", [](Frm_grafici& g) { g.ShowBothGraphs(); }, true, true, false, false, true},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        for (int twice = 0; twice < 2; ++twice) {  // the same view twice: the same geometry
            checks.clear();
            v.run(*w);
            EXPECT_EQ(!w->Grafico()[0]->isHidden(), v.timeVisible);
            EXPECT_EQ(!w->Grafico()[1]->isHidden(), v.repsVisible);
            ASSERT_EQ(checks.size(), 1);
            EXPECT_EQ(checks[0][0].toBool(), v.checkTime);
            EXPECT_EQ(checks[0][1].toBool(), v.checkReps);
            EXPECT_EQ(checks[0][2].toBool(), v.checkBoth);
            if (v.checkBoth) {
                EXPECT_EQ(w->Grafico()[0]->geometry(), timeTwoGraph);
                EXPECT_EQ(w->Grafico()[1]->geometry(), repsTwoGraph);
            } else {
                kit::Graph* shown = v.timeVisible ? w->Grafico()[0] : w->Grafico()[1];
                EXPECT_EQ(shown->geometry(), QRect(E, 0, w->width() - E, timeTwoGraph.height()));
            }
            // The numeric display never moves with a view.
            EXPECT_EQ(w->Num_vel()->geometry(), timeTwoGraph);
        }
    }
}

TEST_F(GraphWindow, TimeToggleSwapsTheTimeGraphAndTheNumericDisplayOnly) {
    QSignalSpy checks(w, &Frm_grafici::viewChecksChanged);
    w->SwitchTimeGraph(true);
    EXPECT_TRUE(w->TimeGraphVisible());
    EXPECT_TRUE(w->Num_vel()->isHidden());
    w->SwitchTimeGraph(false);
    EXPECT_FALSE(w->TimeGraphVisible());
    EXPECT_FALSE(w->Num_vel()->isHidden());
    w->TimeButtonClicked();  // the menu entry and a left click: nothing
    EXPECT_EQ(checks.size(), 0);

    // In the repetition view the toggle brings the time graph back at its last geometry, over
    // the left part of the repetition graph; the check marks stay.
    const QRect timeTwoGraph = w->Grafico()[0]->geometry();
    w->ShowRepetitionGraph();
    checks.clear();
    w->SwitchTimeGraph(true);
    EXPECT_TRUE(w->TimeGraphVisible());
    EXPECT_EQ(w->Grafico()[0]->geometry(), timeTwoGraph);
    EXPECT_TRUE(w->Grafico()[1]->geometry().intersects(timeTwoGraph));
    EXPECT_EQ(checks.size(), 0);

    // Both graphs after the toggle went off: the time graph shows, the numeric display stays
    // visible in the same rectangle.
    w->SwitchTimeGraph(false);
    w->ShowBothGraphs();
    EXPECT_TRUE(w->TimeGraphVisible());
    EXPECT_FALSE(w->Num_vel()->isHidden());
    EXPECT_EQ(w->Num_vel()->geometry(), w->Grafico()[0]->geometry());
}

TEST_F(GraphWindow, AResizeInTheRepetitionViewPutsTheGraphBackAtItsTwoGraphPlace) {
    w->ShowRepetitionGraph();
    LayOut(1000, 700);
    EXPECT_TRUE(w->Grafico()[0]->isHidden());
    EXPECT_NEAR(w->Grafico()[1]->x(), 0.55 * w->width(), 1);
    EXPECT_NEAR(w->Grafico()[1]->width(), 0.45 * w->width(), 1);
}

TEST_F(GraphWindow, AStreamedSessionFillsTheListGraphsBarAndDisplay) {
    w->SwitchTimeGraph(true);
    Stream(6);

    // Six squats: the first opens the count and the last has no closing top.
    ASSERT_GE(state.RepIndex, 5);
    const int rows = state.RepIndex - 1;
    ASSERT_EQ(w->RowCount(), rows);
    const std::vector<ValueRow> listed = w->ValueRows();
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(rows));
    for (int k = 1; k <= rows; ++k) {
        EXPECT_EQ(listed[static_cast<std::size_t>(k - 1)],
                  ValueRowOf(k, state.Repetitions[static_cast<std::size_t>(k)], locale));
    }
    EXPECT_EQ(SelectedRows(), All(rows - 1));

    // The bar, its pointer colour and the numeric display show the last repetition.
    const RepetitionRecord& last = state.Repetitions[static_cast<std::size_t>(rows)];
    EXPECT_FLOAT_EQ(static_cast<float>(w->Slide()->value()), last.ConcAvgSpeed);
    const BandColour band = BandColourOf(last.ConcAvgSpeed, parameters);
    EXPECT_EQ(kit::rgbLong(w->Slide()->pointerColor()), static_cast<std::uint32_t>(band.Packed()));
    EXPECT_FLOAT_EQ(static_cast<float>(w->Num_vel()->value()), last.ConcAvgSpeed);
    EXPECT_EQ(w->Num_vel()->color(), w->Slide()->pointerColor());

    // One step of the repetition graph per row, at the row's repetition number: duration,
    // average speed, zero.
    const kit::Graph& reps = *w->Grafico()[1];
    for (int plot = 1; plot <= 3; ++plot)
        ASSERT_EQ(reps.plotData(plot).size(), static_cast<std::size_t>(rows));
    for (int k = 1; k <= rows; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const RepetitionRecord& rep = state.Repetitions[static_cast<std::size_t>(k)];
        EXPECT_DOUBLE_EQ(reps.plotData(1).x(i), k);
        EXPECT_FLOAT_EQ(static_cast<float>(reps.plotData(1).y(i)), rep.ConcLasting);
        EXPECT_FLOAT_EQ(static_cast<float>(reps.plotData(2).y(i)), rep.ConcAvgSpeed);
        EXPECT_EQ(reps.plotData(3).y(i), 0);
    }
    // Whole repetition numbers on the axis, and half a step free before the first point and
    // after the last, so neither sits on the frame.
    w->Grafico()[1]->repaintNow();
    const QCPAxis& repetitionAxis = *reps.customPlot()->xAxis;
    EXPECT_DOUBLE_EQ(repetitionAxis.range().lower, 0.5);
    EXPECT_GE(repetitionAxis.range().upper, rows + 0.5);
    ASSERT_FALSE(repetitionAxis.tickVector().isEmpty());
    for (const double tick : repetitionAxis.tickVector())
        EXPECT_EQ(tick, std::round(tick));
    for (const QString& label : repetitionAxis.tickVectorLabels()) {
        bool whole = false;
        label.toInt(&whole);
        EXPECT_TRUE(whole) << label.toStdString();
    }

    // The time graph holds the samples since the first valid top, position and speed side by
    // side, and its cursors frame the last repetition closed.
    const kit::Graph& time = *w->Grafico()[0];
    const MinMaxEnvelope& position = time.plotData(kTimePositionPlot);
    const MinMaxEnvelope& speed = time.plotData(kTimeSpeedPlot);
    ASSERT_GT(position.size(), 500u);
    EXPECT_EQ(speed.size(), position.size());
    EXPECT_NEAR(position.lastX(), state.ElapsedTime, 0.01);
    EXPECT_LT(position.overall().min, -400);  // the squats go 500 mm down and back
    EXPECT_GT(speed.overall().max, 500);
    EXPECT_FLOAT_EQ(static_cast<float>(time.cursorX(1)),
                    state.Repetitions[static_cast<std::size_t>(state.RepIndex)].StartTime);
    EXPECT_FLOAT_EQ(static_cast<float>(time.cursorX(2)),
                    state.Repetitions[static_cast<std::size_t>(state.RepIndex - 1)].StartTime);
}

TEST_F(GraphWindow, AReplayShowsAtItsEndWhatTheSameSetShowedLive) {
    w->SwitchTimeGraph(true);
    Stream(6, 0.6);
    const std::vector<ValueRow> live = w->ValueRows();
    ASSERT_GE(live.size(), 4u);
    const double speed = w->Slide()->value();
    const QColor colour = w->Slide()->pointerColor();
    const std::size_t points = w->Grafico()[0]->plotData(kTimeSpeedPlot).size();

    w->BeginReplay();
    Stream(6, 0.6);
    // Rows held until the end; the window goes on painting, as a long file comes in slices.
    EXPECT_EQ(w->RowCount(), 0);
    EXPECT_TRUE(w->updatesEnabled());
    w->EndReplay();

    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_EQ(w->ValueRows(), live);
    EXPECT_EQ(SelectedRows(), All(static_cast<int>(live.size()) - 1));
    EXPECT_EQ(w->Slide()->value(), speed);
    EXPECT_EQ(w->Slide()->pointerColor(), colour);
    EXPECT_EQ(w->Num_vel()->value(), speed);
    EXPECT_EQ(w->Grafico()[0]->plotData(kTimeSpeedPlot).size(), points);
    EXPECT_EQ(w->Grafico()[1]->plotData(2).size(), live.size());

    // A reset in the middle of a replay drops what was held; a replay of nothing lists nothing.
    w->BeginReplay();
    Stream(3);
    w->AcquisitionDataReset();
    w->EndReplay();
    EXPECT_EQ(w->RowCount(), 0);
    EXPECT_EQ(w->Slide()->value(), 0);
}

TEST_F(GraphWindow, AHiddenTimeGraphChartsNothing) {
    ASSERT_FALSE(w->TimeGraphVisible());
    Stream(3);
    EXPECT_GT(w->RowCount(), 0);
    // The first valid top cleared the reset's zeros, and nothing was charted after them.
    EXPECT_TRUE(w->Grafico()[0]->plotData(kTimePositionPlot).empty());
    EXPECT_TRUE(w->Grafico()[0]->plotData(kTimeSpeedPlot).empty());
}

TEST_F(GraphWindow, AResetEmptiesListsGraphsAndBar) {
    w->SwitchTimeGraph(true);
    Stream(4);
    ASSERT_GT(w->RowCount(), 0);
    w->AcquisitionDataReset();

    EXPECT_EQ(w->RowCount(), 0);
    EXPECT_EQ(w->ValuesTable()->model()->rowCount(), 0);
    for (int plot = 1; plot <= 3; ++plot)
        EXPECT_TRUE(w->Grafico()[1]->plotData(plot).empty());
    EXPECT_EQ(w->Slide()->value(), 0);
    const kit::Graph& time = *w->Grafico()[0];
    for (int plot = 1; plot <= time.plotCount(); ++plot) {
        const MinMaxEnvelope& data = time.plotData(plot);
        if (plot == kTimeSpeedPlot || plot == kTimePositionPlot) {
            ASSERT_EQ(data.size(), 1u) << "plot " << plot;
            EXPECT_EQ(data.x(0), 0);
            EXPECT_EQ(data.y(0), 0);
        } else {
            EXPECT_TRUE(data.empty()) << "plot " << plot;
        }
    }
    EXPECT_TRUE(w->ValueRows().empty());
}

TEST_F(GraphWindow, DraggingATimeCursorShowsItsPositionAndTheDistances) {
    w->SwitchTimeGraph(true);
    kit::Graph& time = *w->Grafico()[0];
    time.setAxisRange(kTimeAxis, 0, 10);
    // The position rises 100 mm a second: a cursor at x reads 100 x.
    for (int i = 0; i <= 1000; ++i)
        time.appendValue(kTimePositionPlot, i * 1.0, i == 0 ? 0.0f : 0.01f);
    time.setCursorX(1, 4.0);
    time.setCursorX(2, 1.0);

    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy)}) {
        QLocale::setDefault(locale);
        DragOnGraph(time, 4.0, 2.5);
        const double x1 = time.cursorX(1);
        EXPECT_NEAR(x1, 2.5, 0.05);
        EXPECT_EQ(time.cursorX(2), 1.0);
        const QString point = locale.decimalPoint();
        const auto fixed = [&point](double v, int decimals) {
            return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), point);
        };
        EXPECT_EQ(time.annotationText(1), "T: " + fixed(x1, 2) + " " + fixed(time.cursorY(1), 1));
        const float dt = 1.0f - static_cast<float>(x1);
        const float dy = static_cast<float>(time.cursorY(2)) - static_cast<float>(time.cursorY(1));
        EXPECT_EQ(time.annotationText(2), "DT: " + fixed(dt, 2) + " DY: " + fixed(dy, 2));
        EXPECT_TRUE(time.annotationText(2).startsWith("DT: -1" + point + "5"));
        time.setCursorX(1, 4.0);
    }
}

}  // namespace
}  // namespace tavrix::test
