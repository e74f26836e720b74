#pragma once

// The fifteen columns of the values table: their titles, their backgrounds and the heading that
// names their three groups.

#include <QColor>
#include <QString>
#include <array>

#include "graphs/graph_window_layout.h"

namespace tavrix {

struct ValueColumn {
    const char* title;
    QColor background;
};

// Titles and backgrounds of the fifteen columns: absolute values, the concentric phase in
// yellow, the eccentric phase, and the note in green.
const std::array<ValueColumn, kValueListColumns>& ValueColumns();

// What a column's title says in its tooltip: how its phase is delimited, so a coach who
// compares the list with the set panel knows why the two differ.
QString ValueColumnTip(int column);

// The heading over the titles, naming the three groups of columns.
QString ValuesHeading();

}  // namespace tavrix
