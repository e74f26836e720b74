#include "graphs/graph_designs.h"

#include <qcustomplot.h>

#include <initializer_list>
#include <utility>

#include "graphs/kit/envelope_plottable.h"
#include "graphs/kit/graph.h"
#include "graphs/kit/slide.h"

namespace tavrix {

namespace {

// A legend in one row under the caption, outside the plot area so it never hides a point; the
// plots left out of `named` are not in it. The plots keep their own names, which the graph
// files use.
void NameTheLines(kit::Graph& g, std::initializer_list<std::pair<int, QString>> named) {
    QCustomPlot& plot = *g.customPlot();
    for (int i = 1; i <= g.plotCount(); ++i)
        g.plottable(i)->removeFromLegend();
    for (const auto& [index, text] : named) {
        g.plottable(index)->setName(text);
        g.plottable(index)->addToLegend();
    }
    QCPLegend* legend = plot.legend;
    plot.axisRect()->insetLayout()->take(legend);
    const int row = plot.plotLayout()->rowCount() - 1;  // the plot area, under the caption
    plot.plotLayout()->insertRow(row);
    plot.plotLayout()->addElement(row, 0, legend);
    plot.plotLayout()->setRowStretchFactor(row, 0.001);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    legend->setFont(QFont(g.font().family(), 8));
    legend->setMargins(QMargins(4, 0, 4, 0));
    legend->setRowSpacing(0);
    legend->setColumnSpacing(12);
    legend->setVisible(true);
}

}  // namespace

void BuildTimeGraph(kit::Graph& g) {
    using Side = kit::Graph::Side;
    g.setCaption(QStringLiteral("Time"));
    g.setXAxis(QStringLiteral("X_time"), QStringLiteral("Sec"));
    g.addYAxis(QStringLiteral("Y_shift"), QStringLiteral("Shift (mm)"), Side::Left);
    g.addYAxis(QStringLiteral("Y_speed"), QStringLiteral("Speed (mm/sec)"), Side::Right);
    g.addYAxis(QStringLiteral("Y_acc"), QString(), Side::Right);
    // The names are the design's and do not describe the data: "shift" carries the speed.
    g.addPlot(QStringLiteral("shift"), QStringLiteral("Y_speed"), QColor(220, 30, 30));
    g.addPlot(QStringLiteral("Plot-2"), QStringLiteral("Y_speed"), QColor(200, 160, 0));
    g.addPlot(QStringLiteral("Plot-3"), QStringLiteral("Y_shift"), QColor(0, 150, 150));
    g.addPlot(QStringLiteral("speed"), QStringLiteral("Y_speed"), QColor(200, 0, 200));
    g.addPlot(QStringLiteral("acceleration"), QStringLiteral("Y_acc"), QColor(120, 120, 120));
    g.addPlot(QStringLiteral("Plot-1"), QStringLiteral("Y_shift"), QColor(20, 60, 220));
    g.addCursor(QStringLiteral("Cursor_1"), QColor(0, 140, 0), kTimePositionPlot);
    g.addCursor(QStringLiteral("Cursor_2"), QColor(140, 0, 140), kTimePositionPlot);
    g.addAnnotation(QStringLiteral("Coordinates"), QStringLiteral("T: 1.44 -494.2"),
                    QPointF(0.02, 0.03));
    g.addAnnotation(QStringLiteral("Dt"), QStringLiteral("DT: 0.24 DY: -790.17"),
                    QPointF(0.02, 0.11));
    g.setAxisRange(1, 0, 10);
    g.setAxisRange(2, -1000, 1000);
    g.setAxisRange(3, -2400, 2400);
    g.setAxisRange(4, -10, 10);
    // Time and position follow the data until the user or a set-up fixes their range.
    g.setAxisAutoScale(1, true);
    g.setAxisAutoScale(2, true);
    g.setAxisVisible(4, false);
    g.setInteractionMode(2);
}

void BuildRepetitionGraph(kit::Graph& g) {
    using Side = kit::Graph::Side;
    g.setCaption(QStringLiteral("Repetitions"));
    g.setXAxis(QStringLiteral("XAxis"), QStringLiteral("N\u00B0 Repetitions"));
    g.addYAxis(QStringLiteral("Y_speed"), QStringLiteral("AVG_Speed (mm/s)"), Side::Left);
    g.addYAxis(QStringLiteral("Y_duration"), QStringLiteral("Time (Sec)"), Side::Right);
    g.addPlot(QStringLiteral("Plot-1"), QStringLiteral("Y_duration"), QColor(0, 150, 60));
    g.addPlot(QStringLiteral("Plot-2"), QStringLiteral("Y_speed"), QColor(220, 30, 30));
    g.addPlot(QStringLiteral("Plot-3"), QStringLiteral("Y_speed"), QColor(130, 130, 130));
    g.addCursor(QStringLiteral("Wideness_Cursor"), QColor(20, 60, 220), 2);
    NameTheLines(g, {{1, QStringLiteral("Concentric time (s)")},
                     {2, QStringLiteral("Concentric AVG speed (mm/s)")}});
    // Repetition k sits at x = k, as the values list numbers it.
    g.countXFromOne();
    g.setAxisRange(1, 0.5, 10.5);
    g.setAxisRange(2, 0, 2400);
    g.setAxisRange(3, 0, 3);
    g.setAxisAutoScale(1, true);
    g.setInteractionMode(2);
}

void BuildSpeedBar(kit::Slide& slide) {
    slide.setCaption(QStringLiteral("Speed - Positive period"));
    slide.setAxisRange(0, 2400);
    slide.addValuePair(QStringLiteral("MIN"), 200);
    slide.addValuePair(QStringLiteral("MAX"), 2000);
}

}  // namespace tavrix
