#pragma once

// One plot of a Graph: its name, its series with the min/max envelope, and the plottable that
// draws the series on the graph's axes. The points are the plot's own, a column of a series
// shared with other plots, or a source kept elsewhere that the plot only reads.

#include <QString>

#include "graphs/kit/minmax_envelope.h"

class QCPAxis;

namespace tavrix::kit {

class EnvelopePlottable;
class SharedXSeries;

class GraphPlot {
  public:
    GraphPlot(const QString& name, QCPAxis* xAxis, QCPAxis* yAxis);
    ~GraphPlot();
    GraphPlot(const GraphPlot&) = delete;
    GraphPlot& operator=(const GraphPlot&) = delete;

    const QString& name() const { return name_; }
    EnvelopePlottable* plottable() const { return plottable_; }
    const MinMaxEnvelope& series() const { return series_; }

    // The first value after a clear sits at x = firstX (0 unless set), each later one at the
    // previous x plus its increment. A negative or non-finite increment counts as 0 so x never
    // goes back. A plot that reads a source refuses values (std::logic_error): they go to the
    // source.
    void append(double value, double xIncrement);
    void setFirstX(double x) { firstX_ = x; }
    // Empties the plot's points (its column of a shared series); a plot reading a source
    // forgets what it took in and reads the source again from its start at the next update.
    void clear();
    // The last value becomes `value`, at the same x; nothing for an empty plot. Rebuilds the
    // plot: meant for the short series of the repetition graph, not for a shared one.
    void replaceLast(double value);

    // Keeps the points in `column` of `series` from now on; what the plot held is dropped.
    void share(SharedXSeries& series, int column);
    // Reads the points from `points`, kept and added to elsewhere.
    void attach(const PointSource& points);
    // Takes in the points its shared series or source gained.
    void update() { series_.update(); }

    // The y of the point nearest to x (0 when the plot is empty).
    double valueNear(double x) const;

  private:
    QString name_;
    MinMaxEnvelope series_;
    SharedXSeries* shared_ = nullptr;
    int column_ = 0;
    double firstX_ = 0;
    EnvelopePlottable* plottable_;
};

}  // namespace tavrix::kit
