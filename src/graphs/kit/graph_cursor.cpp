/*
 * Builds a dashed vertical line and a hollow circle tracer on the owner plot; the destructor
 * removes both. setX moves only the line and stores x_. place sets the axes of both items and puts
 * the marker at (x_, y), so the owner calls it again whenever the x, the followed plot or its
 * value changes.
 */
#include "graphs/kit/graph_cursor.h"

#include <qcustomplot.h>

namespace tavrix::kit {

GraphCursor::GraphCursor(QCustomPlot* owner, const QString& name, const QColor& color, int plot)
    : owner_(owner),
      name_(name),
      color_(color),
      plot_(plot),
      line_(new QCPItemStraightLine(owner)),
      marker_(new QCPItemTracer(owner)) {
    line_->setSelectable(false);
    marker_->setSelectable(false);
    marker_->setStyle(QCPItemTracer::tsCircle);
    marker_->setSize(8);
    setColor(color);
    // Two points that share x define the infinite vertical line; their y values only need to
    // differ.
    line_->point1->setCoords(0, 0);
    line_->point2->setCoords(0, 1);
}

GraphCursor::~GraphCursor() {
    owner_->removeItem(marker_);
    owner_->removeItem(line_);
}

void GraphCursor::setX(double x) {
    x_ = x;
    line_->point1->setCoords(x, 0);
    line_->point2->setCoords(x, 1);
}

void GraphCursor::setColor(const QColor& color) {
    color_ = color;
    QPen pen(color, 1.5, Qt::DashLine);
    line_->setPen(pen);
    marker_->setPen(QPen(color, 1.5));
    marker_->setBrush(Qt::NoBrush);
}

void GraphCursor::place(QCPAxis* xAxis, QCPAxis* yAxis, double y) {
    line_->point1->setAxes(xAxis, yAxis);
    line_->point2->setAxes(xAxis, yAxis);
    line_->point1->setCoords(x_, 0);
    line_->point2->setCoords(x_, 1);
    marker_->position->setAxes(xAxis, yAxis);
    marker_->position->setCoords(x_, y);
}

}  // namespace tavrix::kit
