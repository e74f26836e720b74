#pragma once

// Where the graph window and its controls go, in twips. Pure arithmetic, so the layout can be
// checked without a screen.

#include <QRectF>
#include <array>

namespace tavrix {

inline constexpr int kValueListColumns = 15;

// The graph window in the main window's client area: directly below the header (12 % of the
// inner height), 75 % of that height, the full width.
QRectF GraphWindowRect(double mainInnerWidth, double mainInnerHeight);

struct GraphWindowControls {
    QRectF slide;
    QRectF timeGraph;
    QRectF numericDisplay;  // always the time graph's two-graph rectangle
    QRectF repetitionGraph;
    QRectF heading;
    std::array<QRectF, kValueListColumns> titles;
    std::array<QRectF, kValueListColumns> lists;
};

// The controls of a graph window whose inner size is width x height: the speed bar and the two
// graphs across the upper 70 %, then the heading, the column titles and the lists.
GraphWindowControls LayOutGraphWindow(double width, double height);

}  // namespace tavrix
