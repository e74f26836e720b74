#pragma once

// The load-velocity profile of one athlete in one exercise: the straight line through the
// points (load, best velocity at that load) by least squares, the loads it gives for a velocity
// with their 95 % prediction interval, and the estimated one-repetition maximum, the load at
// which the line falls to the exercise's minimum velocity threshold.
//
// By default the profile comes from one session, as the profile is built in training: the
// incremental sets of the latest day that has at least three loads of the exercise. Pooling the
// best velocity ever reached at each load overstates the strength of a tired day.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/history.h"

namespace tavrix {

// The minimum velocity threshold of an exercise whose whole name (case aside) a published
// source gives one for; nothing for any other exercise, which needs one set by the coach.
std::optional<double> DefaultMinimumVelocity(std::string_view exercise);

struct LoadPoint {
    double loadKg = 0;
    double velocity = 0;  // m/s
};

struct LineFit {
    double slope = 0;      // m/s per kg
    double intercept = 0;  // m/s
    double r2 = 0;
    // What the prediction band needs: the number of points, their mean load, the sum of squared
    // deviations of the loads and the residual standard deviation (n - 2 degrees of freedom;
    // 0 with two points).
    int n = 0;
    double meanLoad = 0;
    double sxx = 0;
    double residualSd = 0;
    double t975 = 0;  // Student's t at 97.5 % for n - 2 degrees of freedom

    double VelocityAt(double loadKg) const { return intercept + slope * loadKg; }
};

// Needs two distinct loads, otherwise nothing. R² is 1 when the velocities do not vary.
std::optional<LineFit> FitLine(const std::vector<LoadPoint>& points);

// Half the width of the 95 % prediction band of the velocity at a load: t·s·√(1 + 1/n +
// (L − L̄)²/Sxx) with Student's t at n − 2 degrees of freedom. Needs three points.
double PredictionHalfWidth(const LineFit& fit, double loadKg);

// A load read off the line, with the loads at which the 95 % prediction band meets the same
// velocity when they exist.
struct LoadEstimate {
    double loadKg = 0;
    std::optional<double> low, high;
    std::string noInterval;  // why there is no interval, when there is none
};

// The load at which the line reaches `velocity`, nothing (and the reason) when the line does
// not fall with the load or reaches it at no positive load.
std::optional<LoadEstimate> LoadForVelocity(const LineFit& fit, double velocity,
                                            std::string* reason);

inline constexpr const char* kNotEnoughLoads = "not enough loads";
inline constexpr const char* kFewerThanThreeLoads = "fewer than three loads: no interval";
inline constexpr const char* kBandNeverMeets =
    "the prediction band never meets the threshold: no interval";
inline constexpr const char* kBandReachesZero =
    "the prediction band reaches down to no load: no interval";
inline constexpr const char* kLineDoesNotFall = "the line does not fall with the load";
inline constexpr const char* kNoPositiveLoad = "the line reaches it at no positive load";
inline constexpr const char* kNoThreshold = "no minimum velocity threshold for this exercise";

// Which sets the profile comes from.
struct SessionChoice {
    enum Kind { Latest, Day, All } kind = Latest;
    DateTime day;  // for Day
};

// "latest", "all" or a day "YYYY-MM-DD"; false for anything else.
bool ParseSessionChoice(std::string_view text, SessionChoice* choice);

struct ExerciseProfile {
    std::string exercise;
    SessionChoice::Kind kind = SessionChoice::Latest;
    bool hasDay = false;
    DateTime day;               // the day the line comes from, when it comes from one
    bool testSetsOnly = false;  // only the sets typed "test" of that day
    int sets = 0;
    std::vector<std::string> setPaths;  // the sets the line comes from, newest first
    std::vector<LoadPoint> points;      // one a load, by load
    std::optional<LineFit> fit;         // nothing: not enough loads
    std::optional<double> threshold;    // nothing: the exercise has none
    std::optional<LoadEstimate> oneRm;  // kg
    std::string oneRmNote;              // why there is no 1RM, or no interval around it
    // The heaviest load of the profile is under 80 % of the estimated 1RM: the 1RM is read
    // off the line far beyond the loads lifted.
    bool extrapolated = false;

    // The load for a target velocity, or nothing with the reason.
    std::optional<LoadEstimate> LoadFor(double velocity, std::string* reason) const;
    // Where a velocity sits in %1RM of this profile; nothing without a 1RM.
    std::optional<double> PercentOfOneRm(double velocity) const;
};

// The exercises of the sets, each once, in byte order.
std::vector<std::string> ExercisesOf(const std::vector<SetSummary>& sets);

// The days with at least three distinct loads of the exercise, newest first.
std::vector<DateTime> ProfileDays(const std::string& exercise, const std::vector<SetSummary>& sets);

// The profile of one exercise from the sets of that exercise among `sets` (newest first):
// - Latest: the latest day with at least three distinct loads, or the latest day of the
//   exercise when no day has three;
// - Day: that day;
// - All: every set.
// On one day the sets typed "test" are taken alone when they hold three loads or more. Each
// point is the best velocity of the sets at that load (loads equal to 0.1 kg are one load).
ExerciseProfile ProfileOf(const std::string& exercise, const std::vector<SetSummary>& sets,
                          std::optional<double> threshold, SessionChoice choice = {});

// The day a profile comes from as "YYYY-MM-DD", or "all".
std::string SessionText(const ExerciseProfile& profile);

}  // namespace tavrix

namespace tavrix {

// "1RM 142 kg (131–156)", "1RM 142 kg (fewer than three loads: no interval)", or
// "1RM: none (the reason)". Whole kilos. `dash` joins the ends of a range: the en dash in the
// windows (UTF-8), "-" where the text must stay 8-bit.
std::string OneRmText(const ExerciseProfile& profile, const TextLocale& locale,
                      const std::string& dash);

// "for 0.80 m/s: 102 kg (95–109)" for one velocity (low == high), or
// "for 0.75–1.00 m/s: 85–102 kg (78–110)" for a zone: the loads of the zone's two ends, and in
// brackets the widest interval around them. The reason instead of a load when there is none.
std::string TargetText(const ExerciseProfile& profile, double lowVelocity, double highVelocity,
                       const TextLocale& locale, const std::string& dash);

}  // namespace tavrix
