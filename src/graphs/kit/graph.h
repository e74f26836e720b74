#pragma once

// A chart of several plots against one x axis, each plot on a named y axis, with named vertical
// cursors and text annotations. Plots, axes, cursors and annotations are numbered from 1 in the
// order they were added, and can be found by name; a number outside 1..count throws
// std::out_of_range.
//
// Appending is cheap and never draws: the widget repaints on a timer at most about 30 times a
// second. Each frame draws every plot from its min/max envelope, at most one bar per pixel column
// (see EnvelopePlottable), so its cost does not grow with the length of the series.

#include <memory>
#include <span>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "graphs/kit/graph_style.h"
#include "graphs/kit/interaction_mode.h"
#include "graphs/kit/minmax_envelope.h"

class QCustomPlot;
class QCPAxis;
class QCPTextElement;

namespace tavrix::kit {

class EnvelopePlottable;
class GraphAnnotation;
class GraphCursor;
class GraphInteraction;
class GraphPlot;
class PointSource;
class SharedXSeries;

class Graph : public QWidget {
    Q_OBJECT

  public:
    enum class Side { Left, Right };

    // The shortest time between two frames drawn for appended data or dragged cursors.
    static constexpr int kFrameIntervalMs = 33;

    explicit Graph(QWidget* parent = nullptr);
    ~Graph() override;

    // --- Building the design look -------------------------------------------------------------
    void setCaption(const QString& caption);
    QString caption() const;
    // Axis 1 is always the x axis; y axes follow in the order added.
    void setXAxis(const QString& name, const QString& caption);
    int addYAxis(const QString& name, const QString& caption, Side side = Side::Left);
    int addPlot(const QString& name, const QString& yAxis, const QColor& color);
    // `plot` is the plot whose value the cursor reads as its Y.
    int addCursor(const QString& name, const QColor& color, int plot = 1);
    // `where` in fractions of the plot area, (0, 0) its top left corner.
    int addAnnotation(const QString& name, const QString& text, const QPointF& where);

    // --- Axes ---------------------------------------------------------------------------------
    int axisCount() const;
    int axisIndex(const QString& name) const;  // 0 when there is none
    QString axisName(int axis) const;
    QString axisCaption(int axis) const;
    double axisMinimum(int axis) const;
    double axisMaximum(int axis) const;
    // Both ends in one step. Refused (false, nothing changes) unless both are finite and
    // minimum < maximum. A range set here or by the user's zoom or pan ends auto scaling.
    bool setAxisRange(int axis, double minimum, double maximum);
    // With auto scaling the axis follows the data of its plots at every frame.
    void setAxisAutoScale(int axis, bool on);
    bool axisAutoScale(int axis) const;
    void setAxisVisible(int axis, bool visible);

    // --- Plots --------------------------------------------------------------------------------
    int plotCount() const;
    int plotIndex(const QString& name) const;  // 0 when there is none
    QString plotName(int plot) const;
    QColor plotColor(int plot) const;
    void setPlotColor(int plot, const QColor& color);

    // After a clear the first value sits at x = 0, each later one at the previous x plus its
    // increment (negative increments count as 0).
    void appendValue(int plot, double value, float xIncrement);
    // Value i goes to plot i, each with an x increment of 1. Extra values are ignored.
    void appendToAll(std::span<const float> values);
    // The x axis counts items from 1 on: the first value after a clear sits at x = 1, the
    // ticks fall on whole numbers only, and auto scaling leaves half a step free at either end
    // (showing at least ten items) so no point sits on the frame. For plots added before.
    void countXFromOne();
    void clearPlots();
    // The last value of every plot becomes the one given (a repetition shown again).
    void replaceLast(std::span<const float> values);
    void clearPlot(int plot);
    // The plot keeps its points in `column` of `series` from now on, sharing their x with the
    // other columns; appending and clearing here go to that column. `series` must outlive the
    // graph's use of it.
    void sharePlot(int plot, SharedXSeries& series, int column);
    // The plot reads its points from `points`, kept and added to elsewhere; the plot adds only
    // its envelope. Appending to it is refused (std::logic_error).
    void attachPlot(int plot, const PointSource& points);
    // Points were added straight to the shared series or sources of the plots: they take them
    // in and a frame is asked for.
    void pointsAdded();
    const MinMaxEnvelope& plotData(int plot) const;
    // The y of the plot's point nearest to x; 0 for an empty plot.
    double plotValueAt(int plot, double x) const;
    // What draws the plot, for its look (pen, line width) and to see how it was last drawn.
    EnvelopePlottable* plottable(int plot) const;

    // --- Cursors ------------------------------------------------------------------------------
    int cursorCount() const;
    int cursorIndex(const QString& name) const;  // 0 when there is none
    QString cursorName(int cursor) const;
    // Moving a cursor from code raises no cursorMoved.
    void setCursorX(int cursor, double x);
    double cursorX(int cursor) const;
    // The value of the cursor's plot at the cursor.
    double cursorY(int cursor) const;
    int cursorPlot(int cursor) const;
    void setCursorPlot(int cursor, int plot);

    // --- Annotations --------------------------------------------------------------------------
    int annotationCount() const;
    int annotationIndex(const QString& name) const;  // 0 when there is none
    QString annotationText(int annotation) const;
    void setAnnotationText(int annotation, const QString& text);

    // --- Drawing ------------------------------------------------------------------------------
    // Asks for a frame at the next tick of the frame timer; many requests make one frame.
    void requestRepaint();
    // Draws now.
    void repaintNow();

    // --- Interaction --------------------------------------------------------------------------
    // Takes a mode number of InteractionMode; any other number is refused and changes nothing.
    bool setInteractionMode(int mode);
    int interactionMode() const;

    // --- Style --------------------------------------------------------------------------------
    GraphStyle style() const;
    // Refused as a whole (false, nothing changes) when it names an axis, plot or cursor this
    // graph does not have, or a plot on a missing axis.
    bool applyStyle(const GraphStyle& style, QString* error = nullptr);
    bool saveStyle(const QString& path, QString* error = nullptr) const;
    // A missing or malformed file changes nothing and returns false.
    bool loadStyle(const QString& path, QString* error = nullptr);

    QCustomPlot* customPlot() const { return plot_; }

  signals:
    // The user moved a cursor; tracking is true during a drag and false at its release.
    void cursorMoved(int cursor, double x, double y, bool tracking);
    void doubleClicked();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct Axis {
        QString name;
        QCPAxis* axis;
        bool autoScale = false;
    };

    Axis& axisAt(int axis);
    const Axis& axisAt(int axis) const;
    GraphPlot& plotAt(int plot) const;
    GraphCursor& cursorAt(int cursor) const;
    GraphAnnotation& annotationAt(int annotation) const;
    QCPAxis* plotAxis(int plot) const;
    void setRangeQuietly(QCPAxis* axis, double minimum, double maximum);
    void onUserCursorDrag(int cursor, double x, bool tracking);
    void beforeFrame();
    void updateInteractionAxes();

    QCustomPlot* plot_;
    QCPTextElement* title_ = nullptr;
    GraphInteraction* interaction_;
    std::vector<Axis> axes_;
    std::vector<std::unique_ptr<GraphPlot>> plots_;
    std::vector<std::unique_ptr<GraphCursor>> cursors_;
    std::vector<std::unique_ptr<GraphAnnotation>> annotations_;
    QTimer frameTimer_;
    bool framePending_ = false;
    bool settingRange_ = false;
    bool countingX_ = false;
};

}  // namespace tavrix::kit
