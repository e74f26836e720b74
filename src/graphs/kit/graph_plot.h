#pragma once

// One plot of a Graph: its name, its full series with the min/max envelope, and the plottable
// that draws the series on the graph's axes.

#include <QString>

#include "graphs/kit/minmax_envelope.h"

class QCPAxis;

namespace tavrix::kit {

class EnvelopePlottable;

class GraphPlot {
  public:
    GraphPlot(const QString& name, QCPAxis* xAxis, QCPAxis* yAxis);
    ~GraphPlot();
    GraphPlot(const GraphPlot&) = delete;
    GraphPlot& operator=(const GraphPlot&) = delete;

    const QString& name() const { return name_; }
    EnvelopePlottable* plottable() const { return plottable_; }
    const MinMaxEnvelope& series() const { return series_; }

    // The first value after a clear sits at x = 0, each later one at the previous x plus its
    // increment. A negative or non-finite increment counts as 0 so x never goes back.
    void append(double value, double xIncrement);
    void clear();

    // The y of the point nearest to x (0 when the plot is empty).
    double valueNear(double x) const;

  private:
    QString name_;
    MinMaxEnvelope series_;
    EnvelopePlottable* plottable_;
};

}  // namespace tavrix::kit
