#pragma once

// One plot of a Graph: its full series with the min/max envelope, and the QCustomPlot graph
// that draws it. QCustomPlot only ever holds the few points needed for the current view,
// recomputed from the envelope when the view or the data change.

#include <cstddef>
#include <vector>

#include <QString>
#include <QVector>

#include "graphs/kit/minmax_envelope.h"

class QCPGraph;
class QCPGraphData;

namespace tavrix::kit {

class GraphPlot {
  public:
    GraphPlot(const QString& name, QCPGraph* graph);

    const QString& name() const { return name_; }
    QCPGraph* graph() const { return graph_; }
    const MinMaxEnvelope& series() const { return series_; }

    // The first value after a clear sits at x = 0, each later one at the previous x plus its
    // increment. A negative or non-finite increment counts as 0 so x never goes back.
    void append(double value, double xIncrement);
    void clear();

    // The y of the point nearest to x (0 when the plot is empty).
    double valueNear(double x) const;

    // Gives QCustomPlot the points that draw [x0, x1] on `pixels` columns. Does nothing when
    // neither the view nor the data changed since the last call.
    void refreshVisible(double x0, double x1, int pixels);

    // How many points QCustomPlot was last given.
    int visiblePointCount() const;

  private:
    QString name_;
    QCPGraph* graph_;
    MinMaxEnvelope series_;
    std::vector<std::size_t> indices_;

    struct View {
        double x0 = 0;
        double x1 = 0;
        int pixels = -1;
        std::size_t points = 0;
        bool operator==(const View&) const = default;
    };
    View shown_;
};

}  // namespace tavrix::kit
