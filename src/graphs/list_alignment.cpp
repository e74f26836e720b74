#include "graphs/list_alignment.h"

#include <algorithm>
#include <cmath>

namespace tavrix {

std::optional<std::pair<double, double>> TimeWindowFor(double minimum, double maximum, double t) {
    constexpr double kWindow = 10;
    constexpr double kMargin = 1;
    if (t < minimum) {
        minimum = t - kMargin;
        maximum = minimum + kWindow;
        return std::pair{minimum, maximum};
    }
    if (t > maximum) {
        maximum = t + kMargin;
        minimum = maximum - kWindow;
        return std::pair{minimum, maximum};
    }
    return std::nullopt;
}

std::optional<int> RowAtCursor(double x, int rowCount) {
    if (rowCount <= 0 || std::isnan(x))
        return std::nullopt;
    // Repetition k sits at x = k and is row k - 1. The default rounding mode rounds halves to
    // the even neighbour: 2.5 gives repetition 2, 3.5 repetition 4.
    const double rounded = std::nearbyint(std::clamp(x, 0.0, rowCount + 1.0));
    return std::clamp(static_cast<int>(rounded), 1, rowCount) - 1;
}

}  // namespace tavrix
