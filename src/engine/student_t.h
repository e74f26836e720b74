#pragma once

// Student's t distribution, for the prediction intervals of the load-velocity line: a profile
// has a handful of loads, so the normal quantile would make its intervals far too narrow.

namespace tavrix {

// P(T <= t) for `degrees` degrees of freedom (at least 1).
double StudentTCdf(double t, int degrees);

// The t with P(T <= t) = p, for 0 < p < 1 and at least one degree of freedom.
double StudentTQuantile(double p, int degrees);

}  // namespace tavrix
