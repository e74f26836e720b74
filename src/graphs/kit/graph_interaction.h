#pragma once

// Turns the mouse over a QCustomPlot into the action of the chosen interaction mode: zooming and
// panning go to QCustomPlot's own interactions, cursor drags are reported to the owner.

#include <functional>

#include <QList>
#include <QObject>

#include "graphs/kit/interaction_mode.h"

class QCustomPlot;
class QCPAxis;
class QMouseEvent;

namespace tavrix::kit {

class GraphInteraction : public QObject {
    Q_OBJECT

  public:
    explicit GraphInteraction(QCustomPlot* plot);

    void setMode(InteractionMode mode);
    InteractionMode mode() const { return mode_; }

    // The axes zoom and pan act on, and a way to read where the cursors stand (in x, cursor i at
    // index i - 1).
    void setAxes(QCPAxis* xAxis, const QList<QCPAxis*>& yAxes);
    void setCursorPositions(std::function<QList<double>()> positions);

  signals:
    // The user moved a cursor (1-based) to x; tracking is true while the button is held and
    // false for the final position at the release.
    void cursorDragged(int cursor, double x, bool tracking);

  private:
    void onPress(QMouseEvent* event);
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);
    void dragTo(double pixelX, bool tracking);

    QCustomPlot* plot_;
    InteractionMode mode_ = InteractionMode::CursorMeasurements;
    QCPAxis* xAxis_ = nullptr;
    QList<QCPAxis*> yAxes_;
    std::function<QList<double>()> cursorPositions_;

    bool dragging_ = false;
    int draggedCursor_ = 0;  // cursor measurements: the one being dragged
    double anchorX_ = 0;     // measure move: where the drag started, in x
    QList<double> startPositions_;
};

}  // namespace tavrix::kit
