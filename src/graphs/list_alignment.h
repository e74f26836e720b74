#pragma once

// The rules that keep the values list and the graphs in step, free of widgets.

#include <optional>
#include <utility>

namespace tavrix {

// The time graph shows a window of its time axis. When the start t of the record above the
// selected row lies outside [minimum, maximum], the window becomes 10 s wide with t one second
// inside its near edge; otherwise nothing changes.
std::optional<std::pair<double, double>> TimeWindowFor(double minimum, double maximum, double t);

// The list row a repetition graph cursor at x points at: repetition k sits at x = k and is row
// k - 1; x is rounded to the nearest whole number, halves to the even neighbour, and kept within
// the rows there are. Nothing when the list is empty or x is not a number.
std::optional<int> RowAtCursor(double x, int rowCount);

}  // namespace tavrix
