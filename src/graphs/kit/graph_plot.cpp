/*
 * Ties a MinMaxEnvelope to an EnvelopePlottable that draws it. New values go either to the
 * envelope's own points or to the plot's column of a SharedXSeries; in the shared case the
 * envelope is then updated to take them in. The constructor makes the plottable and the destructor
 * removes it from its plot.
 */
#include "graphs/kit/graph_plot.h"

#include <utility>
#include <vector>

#include <cmath>

#include "graphs/kit/envelope_plottable.h"
#include "graphs/kit/shared_x_series.h"

namespace tavrix::kit {

// series_ is declared before plottable_, so it is built by the time the plottable receives it;
// keep that order.
GraphPlot::GraphPlot(const QString& name, QCPAxis* xAxis, QCPAxis* yAxis)
    : name_(name), plottable_(new EnvelopePlottable(xAxis, yAxis, series_)) {
    plottable_->setName(name);
}

GraphPlot::~GraphPlot() {
    // The plottable reads the series; it must not outlive it.
    plottable_->parentPlot()->removePlottable(plottable_);
}

void GraphPlot::append(double value, double xIncrement) {
    if (shared_) {
        shared_->append(column_, value, xIncrement);
        series_.update();
        return;
    }
    if (series_.empty()) {
        series_.append(firstX_, value);
        return;
    }
    // Example: last x 10 with increment 0.5 gives x 10.5; an increment of -1 or NaN gives x 10
    // again.
    const double step = (std::isfinite(xIncrement) && xIncrement > 0) ? xIncrement : 0.0;
    series_.append(series_.lastX() + step, value);
}

void GraphPlot::replaceLast(double value) {
    if (shared_ || series_.empty())
        return;
    // All points are copied out and appended back because the envelope offers no way to change one
    // point, so each call costs time in proportion to the series length.
    std::vector<std::pair<double, double>> points;
    points.reserve(series_.size());
    for (std::size_t i = 0; i < series_.size(); ++i)
        points.emplace_back(series_.x(i), series_.y(i));
    points.back().second = value;
    series_.clear();
    for (const auto& [x, y] : points)
        series_.append(x, y);
}

void GraphPlot::clear() {
    if (shared_) {
        shared_->clear(column_);
        series_.update();
        return;
    }
    series_.clear();
}

void GraphPlot::share(SharedXSeries& series, int column) {
    shared_ = &series;
    column_ = column;
    // Attaching drops whatever the envelope held on its own.
    series_.attach(&series.points(column));
}

void GraphPlot::attach(const PointSource& points) {
    shared_ = nullptr;
    series_.attach(&points);
}

double GraphPlot::valueNear(double x) const {
    if (series_.empty()) {
        return 0.0;
    }
    return series_.y(series_.nearestIndex(x));
}

}  // namespace tavrix::kit
