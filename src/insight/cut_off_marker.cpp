/*
 * Draws a red dashed vertical line with a "cut-off" caption on a kit::Graph's QCustomPlot. It adds
 * the items to the plot itself and removes them when destroyed. Show moves both items to an x and
 * shows them, and Hide hides them. Each call asks the graph to repaint.
 */
#include "insight/cut_off_marker.h"

#include <qcustomplot.h>

#include "graphs/kit/graph.h"

namespace tavrix {

CutOffMarker::CutOffMarker(kit::Graph& graph)
    : graph_(graph),
      line_(new QCPItemStraightLine(graph.customPlot())),
      caption_(new QCPItemText(graph.customPlot())) {
    QPen pen(QColor(255, 40, 40));
    pen.setWidth(3);
    pen.setStyle(Qt::DashLine);
    line_->setPen(pen);
    line_->setSelectable(false);
    caption_->setText(QStringLiteral("cut-off"));
    caption_->setColor(QColor(255, 40, 40));
    caption_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The caption's y is a fraction of the axis rect while x stays in plot coordinates, so 0.02
    // keeps it near the top at any zoom.
    caption_->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    caption_->setSelectable(false);
    // Starts hidden until a cut-off is reached.
    Hide();
}

CutOffMarker::~CutOffMarker() {
    QCustomPlot* plot = graph_.customPlot();
    // Each item is removed only if the plot still holds it.
    if (plot->hasItem(caption_))
        plot->removeItem(caption_);
    if (plot->hasItem(line_))
        plot->removeItem(line_);
}

void CutOffMarker::Show(double x) {
    // Two points at the same x define an infinite vertical line; the y values only need to differ.
    line_->point1->setCoords(x, 0);
    line_->point2->setCoords(x, 1);
    caption_->position->setCoords(x, 0.02);
    line_->setVisible(true);
    caption_->setVisible(true);
    graph_.requestRepaint();
}

void CutOffMarker::Hide() {
    line_->setVisible(false);
    caption_->setVisible(false);
    graph_.requestRepaint();
}

bool CutOffMarker::Visible() const {
    return line_->visible();
}

double CutOffMarker::X() const {
    // Returns the x last passed to Show, even while the marker is hidden.
    return line_->point1->coords().x();
}

}  // namespace tavrix
