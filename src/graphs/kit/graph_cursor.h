#pragma once

// A named vertical cursor of a Graph: a line at an x position and a marker on the value of the
// plot it follows.

#include <QColor>
#include <QString>

class QCustomPlot;
class QCPAxis;
class QCPItemStraightLine;
class QCPItemTracer;

namespace tavrix::kit {

class GraphCursor {
  public:
    // `plot` is the 1-based plot whose value the cursor reads.
    GraphCursor(QCustomPlot* owner, const QString& name, const QColor& color, int plot);
    ~GraphCursor();
    GraphCursor(const GraphCursor&) = delete;
    GraphCursor& operator=(const GraphCursor&) = delete;

    const QString& name() const { return name_; }
    double x() const { return x_; }
    void setX(double x);
    int plot() const { return plot_; }
    void setPlot(int plot) { plot_ = plot; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    // Puts the line on the x axis and the marker at (x, y) on the y axis given.
    void place(QCPAxis* xAxis, QCPAxis* yAxis, double y);

  private:
    QCustomPlot* owner_;
    QString name_;
    QColor color_;
    int plot_;
    double x_ = 0;
    QCPItemStraightLine* line_;
    QCPItemTracer* marker_;
};

}  // namespace tavrix::kit
