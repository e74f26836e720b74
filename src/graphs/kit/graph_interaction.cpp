/*
 * Listens to the plot's mouse press, move and release signals. In the two cursor modes it turns a
 * left-button drag inside the axis rect into cursorDragged signals. Zoom and pan modes leave the
 * mouse to QCustomPlot's built-in interactions and report nothing. A press is ignored until
 * setAxes has given an x axis and setCursorPositions a reader. A drag reports the press and each
 * move with tracking true, then one release with tracking false; setMode ends a drag in progress.
 */
#include "graphs/kit/graph_interaction.h"

#include <cmath>
#include <limits>

#include <qcustomplot.h>

namespace tavrix::kit {

GraphInteraction::GraphInteraction(QCustomPlot* plot) : QObject(plot), plot_(plot) {
    connect(plot_, &QCustomPlot::mousePress, this, &GraphInteraction::onPress);
    connect(plot_, &QCustomPlot::mouseMove, this, &GraphInteraction::onMove);
    connect(plot_, &QCustomPlot::mouseRelease, this, &GraphInteraction::onRelease);
    // Applies the default mode's interactions so the plot matches mode_ from the start.
    setMode(mode_);
}

void GraphInteraction::setAxes(QCPAxis* xAxis, const QList<QCPAxis*>& yAxes) {
    xAxis_ = xAxis;
    yAxes_ = yAxes;
    QCPAxisRect* rect = plot_->axisRect();
    const QList<QCPAxis*> horizontal{xAxis_};
    // Dragging and wheel zoom act only on these axes, so any y axis left out of the list stays
    // fixed.
    rect->setRangeDragAxes(horizontal, yAxes_);
    rect->setRangeZoomAxes(horizontal, yAxes_);
}

void GraphInteraction::setCursorPositions(std::function<QList<double>()> positions) {
    cursorPositions_ = std::move(positions);
}

void GraphInteraction::setMode(InteractionMode mode) {
    mode_ = mode;
    // Ending the drag here means later moves and the release emit nothing for the old mode.
    dragging_ = false;
    QCPAxisRect* rect = plot_->axisRect();
    // Both directions are allowed here; the interaction flags set below decide whether dragging or
    // zooming happens at all.
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    switch (mode) {
        case InteractionMode::Zoom:
            plot_->setInteractions(QCP::iRangeZoom);
            plot_->setSelectionRectMode(QCP::srmZoom);
            break;
        case InteractionMode::Pan:
            plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
            plot_->setSelectionRectMode(QCP::srmNone);
            break;
        case InteractionMode::CursorMeasurements:
        case InteractionMode::MeasureMove:
            // No built-in interaction is left on, so the left button belongs to onPress for cursor
            // drags.
            plot_->setInteractions(QCP::Interactions());
            plot_->setSelectionRectMode(QCP::srmNone);
            break;
    }
}

void GraphInteraction::onPress(QMouseEvent* event) {
    // Presses outside the axis rect, for example on an axis label, start nothing.
    if (event->button() != Qt::LeftButton || !xAxis_ || !cursorPositions_ ||
        !plot_->axisRect()->rect().contains(event->position().toPoint())) {
        return;
    }
    if (mode_ != InteractionMode::CursorMeasurements && mode_ != InteractionMode::MeasureMove) {
        return;
    }
    // Positions are read once, at the press. Measure move shifts these start values, so the
    // cursors keep their distances even if the owner moves them during the drag.
    startPositions_ = cursorPositions_();
    if (startPositions_.isEmpty()) {
        return;
    }
    const double px = event->position().x();
    dragging_ = true;
    if (mode_ == InteractionMode::CursorMeasurements) {
        // The cursor nearest on screen is taken, so a click away from every cursor brings the
        // nearest one there.
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < startPositions_.size(); ++i) {
            // Compared in pixels so the choice matches what the user sees on any axis scale.
            // Example: cursors at pixels 100 and 300, press at 180: distances 80 and 120, so
            // cursor 1 is taken. On a tie the strict < keeps the earlier cursor.
            const double d = std::abs(xAxis_->coordToPixel(startPositions_[i]) - px);
            if (d < best) {
                best = d;
                draggedCursor_ = i + 1;
            }
        }
    } else {
        // The press point in axis units; dragTo shifts every cursor by how far the mouse has moved
        // from it.
        anchorX_ = xAxis_->pixelToCoord(px);
    }
    // The press itself reports a position: the chosen cursor jumps to the click. In measure move
    // the shift is 0, so the cursors are reported where they stand.
    dragTo(px, true);
}

void GraphInteraction::onMove(QMouseEvent* event) {
    // buttons() gives the buttons held; a move event has no button that changed.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        dragTo(event->position().x(), true);
    }
}

void GraphInteraction::onRelease(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        dragTo(event->position().x(), false);
    }
}

void GraphInteraction::dragTo(double pixelX, bool tracking) {
    const double x = xAxis_->pixelToCoord(pixelX);
    if (mode_ == InteractionMode::CursorMeasurements) {
        emit cursorDragged(draggedCursor_, x, tracking);
        return;
    }
    // Example: anchor at x 5, mouse now at x 7.5: shift 2.5, so cursors starting at 3 and 8 are
    // reported at 5.5 and 10.5.
    const double shift = x - anchorX_;
    for (int i = 0; i < startPositions_.size(); ++i) {
        emit cursorDragged(i + 1, startPositions_[i] + shift, tracking);
    }
}

}  // namespace tavrix::kit
