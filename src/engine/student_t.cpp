#include "engine/student_t.h"

#include <cmath>

namespace tavrix {

namespace {

// The continued fraction of the regularised incomplete beta function, evaluated by the
// modified Lentz method; it converges fast for x < (a + 1) / (a + b + 2).
double BetaContinuedFraction(double a, double b, double x) {
    constexpr double kTiny = 1e-300;
    constexpr double kEpsilon = 1e-15;
    double c = 1.0;
    double d = 1.0 - (a + b) * x / (a + 1.0);
    if (std::fabs(d) < kTiny)
        d = kTiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= 500; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < kEpsilon)
            break;
    }
    return h;
}

// I_x(a, b).
double RegularisedIncompleteBeta(double a, double b, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1.0) / (a + b + 2.0))
        return front * BetaContinuedFraction(a, b, x) / a;
    return 1.0 - front * BetaContinuedFraction(b, a, 1.0 - x) / b;
}

}  // namespace

double StudentTCdf(double t, int degrees) {
    const double nu = degrees;
    // The two tails together: I_{nu / (nu + t^2)}(nu / 2, 1 / 2).
    const double tails = RegularisedIncompleteBeta(nu / 2.0, 0.5, nu / (nu + t * t));
    return t >= 0 ? 1.0 - tails / 2.0 : tails / 2.0;
}

double StudentTQuantile(double p, int degrees) {
    if (p == 0.5)
        return 0;
    if (p < 0.5)
        return -StudentTQuantile(1.0 - p, degrees);
    // The distribution function rises steadily: bisect between 0 and a bound past the quantile.
    double low = 0, high = 1;
    while (StudentTCdf(high, degrees) < p && high < 1e12)
        high *= 2;
    for (int i = 0; i < 200 && high - low > 1e-12 * high; ++i) {
        const double mid = (low + high) / 2;
        (StudentTCdf(mid, degrees) < p ? low : high) = mid;
    }
    return (low + high) / 2;
}

}  // namespace tavrix
