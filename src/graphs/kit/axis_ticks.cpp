/*
 * Computes round axis tick values from a range and a wanted tick count.
 */
#include "graphs/kit/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace tavrix::kit {

std::vector<double> axisTicks(double minimum, double maximum, int wanted) {
    std::vector<double> ticks;
    // An empty, reversed, NaN or infinite range gives no ticks.
    if (!(maximum > minimum) || !std::isfinite(maximum - minimum)) {
        return ticks;
    }
    const double raw = (maximum - minimum) / std::max(wanted, 1);
    // For example, 0 to 7 with 5 wanted gives a raw step of 1.4 and a power of 1. The step is then
    // 2, so the ticks are 0, 2, 4 and 6.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= raw) {
            break;
        }
    }
    const double first = std::ceil(minimum / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        double t = first + i * step;
        if (t > maximum + step * 1e-9) {
            break;
        }
        if (std::abs(t) < step * 1e-9) {
            t = 0;  // no "-0" or "1e-13" labels
        }
        ticks.push_back(t);
    }
    return ticks;
}

}  // namespace tavrix::kit
