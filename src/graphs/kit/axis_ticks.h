#pragma once

// Round tick values for a scale: steps of 1, 2 or 5 times a power of ten.

#include <vector>

namespace tavrix::kit {

// About `wanted` ticks (at least 1) between minimum and maximum, both ends included when round.
std::vector<double> axisTicks(double minimum, double maximum, int wanted);

}  // namespace tavrix::kit
