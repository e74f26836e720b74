/*
 * Places the graph window in the main window's client area and lays out its controls as fixed
 * fractions of the given width and height.
 */
#include "graphs/graph_window_layout.h"

namespace tavrix {

QRectF GraphWindowRect(double mainInnerWidth, double mainInnerHeight) {
    const double headerBottom = 0.12 * mainInnerHeight;
    return QRectF(0, headerBottom, mainInnerWidth, 0.75 * mainInnerHeight);
}

GraphWindowControls LayOutGraphWindow(double W, double H) {
    GraphWindowControls c;
    // The fractions 0.1, 0.45 and 0.45 fill the width. For example, with W 15000 the time graph
    // spans 1500 to 8250 and the repetition graph spans 8250 to 15000.
    c.slide = QRectF(0, 0, 0.1 * W, 0.7 * H);
    c.timeGraph = QRectF(c.slide.left() + c.slide.width(), 0, 0.45 * W, c.slide.height());
    c.numericDisplay = c.timeGraph;
    c.repetitionGraph =
        QRectF(c.timeGraph.left() + c.timeGraph.width(), 0, 0.45 * W, c.slide.height());
    c.heading = QRectF(0, c.slide.top() + c.slide.height(), W, H / 26);

    const double titleTop = c.heading.top() + c.heading.height();
    const double columnWidth = W / kValueListColumns;
    // The lists start one heading height below the titles and run to the bottom, H.
    const double listTop = titleTop + c.heading.height();
    double left = 0;
    for (int i = 0; i < kValueListColumns; ++i) {
        const auto k = static_cast<std::size_t>(i);
        c.titles[k] = QRectF(left, titleTop, columnWidth, c.heading.height());
        c.lists[k] = QRectF(left, listTop, columnWidth, H - listTop);
        left += columnWidth;
    }
    return c;
}

}  // namespace tavrix
