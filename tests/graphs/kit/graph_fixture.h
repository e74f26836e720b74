#pragma once

// A graph set up like the program's time graph: x axis, three y axes, six plots, two cursors
// and two annotations, shown at a fixed size so pixel positions are known.

#include <QApplication>
#include <QMouseEvent>

#include "graphs/kit/graph.h"

namespace tavrix::kit::testing {

inline void buildTimeGraph(Graph& g) {
    g.setCaption("Time");
    g.setXAxis("X_time", "Sec");
    g.addYAxis("Y_shift", "Shift (mm)", Graph::Side::Left);
    g.addYAxis("Y_speed", "Speed (mm/sec)", Graph::Side::Right);
    g.addYAxis("Y_acc", "", Graph::Side::Right);
    g.addPlot("shift", "Y_speed", Qt::red);
    g.addPlot("Plot-2", "Y_speed", Qt::darkYellow);
    g.addPlot("Plot-3", "Y_shift", Qt::darkCyan);
    g.addPlot("speed", "Y_speed", Qt::magenta);
    g.addPlot("acceleration", "Y_acc", Qt::gray);
    g.addPlot("Plot-1", "Y_shift", Qt::blue);
    g.addCursor("Cursor_1", QColor(0, 120, 0), 1);
    g.addCursor("Cursor_2", QColor(120, 0, 120), 1);
    g.addAnnotation("Coordinates", "T: 1.44 -494.2", {0.02, 0.03});
    g.addAnnotation("Dt", "DT: 0.24 DY: -790.17", {0.02, 0.13});
    g.setAxisRange(1, 0, 10);
    g.setAxisRange(2, -100, 900);
    g.setAxisRange(3, -1200, 1200);
    g.setAxisRange(4, -10, 10);
    g.setAxisVisible(4, false);
}

// Sends one mouse event straight to a widget, with the buttons held given explicitly.
inline void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left-button drag from one point to another through a few moves.
inline void drag(QWidget* w, QPointF from, QPointF to) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
        sendMouse(w, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton,
                  Qt::LeftButton);
    }
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace tavrix::kit::testing
