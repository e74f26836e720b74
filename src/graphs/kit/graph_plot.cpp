#include "graphs/kit/graph_plot.h"

#include <cmath>

#include <qcustomplot.h>

namespace tavrix::kit {

GraphPlot::GraphPlot(const QString& name, QCPGraph* graph) : name_(name), graph_(graph) {
    // The envelope already hands over at most a few points per pixel column.
    graph_->setAdaptiveSampling(false);
    graph_->setLineStyle(QCPGraph::lsLine);
}

void GraphPlot::append(double value, double xIncrement) {
    if (series_.empty()) {
        series_.append(0.0, value);
        return;
    }
    const double step = (std::isfinite(xIncrement) && xIncrement > 0) ? xIncrement : 0.0;
    series_.append(series_.lastX() + step, value);
}

void GraphPlot::clear() {
    series_.clear();
    graph_->data()->clear();
    shown_ = {};
}

double GraphPlot::valueNear(double x) const {
    if (series_.empty()) {
        return 0.0;
    }
    return series_.y(series_.nearestIndex(x));
}

void GraphPlot::refreshVisible(double x0, double x1, int pixels) {
    const View view{x0, x1, pixels, series_.size()};
    if (view == shown_) {
        return;
    }
    shown_ = view;
    series_.visibleIndices(x0, x1, std::max(pixels, 1), indices_);

    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(indices_.size()));
    for (std::size_t i : indices_) {
        points.append(QCPGraphData(series_.x(i), series_.y(i)));
    }
    // Already in key order: x never decreases, so the container need not sort.
    graph_->data()->set(points, true);
}

int GraphPlot::visiblePointCount() const {
    return graph_->data()->size();
}

}  // namespace tavrix::kit
