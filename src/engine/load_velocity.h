#pragma once

// The load-velocity profile of one athlete in one exercise: the straight line through the
// points (load, best velocity at that load) by least squares, and the load at which the line
// falls to the exercise's minimum velocity threshold, the estimated one-repetition maximum.

#include <optional>
#include <string>
#include <vector>

#include "engine/history.h"

namespace tavrix {

// The velocity of the last repetition a lifter can complete: 0.17 m/s for a bench press,
// 0.15 m/s for a deadlift, 0.30 m/s for everything else.
double DefaultMinimumVelocity(const std::string& exercise);

struct LoadPoint {
    double loadKg = 0;
    double velocity = 0;  // m/s
};

struct LineFit {
    double slope = 0;      // m/s per kg
    double intercept = 0;  // m/s
    double r2 = 0;
};

// Needs two distinct loads, otherwise nothing. R² is 1 when the velocities do not vary.
std::optional<LineFit> FitLine(const std::vector<LoadPoint>& points);

// The load where the line reaches `threshold`; nothing when the line does not fall with the
// load or reaches the threshold at no positive load.
std::optional<double> OneRepetitionMaximum(const LineFit& fit, double threshold);

struct ExerciseProfile {
    std::string exercise;
    int sets = 0;
    std::vector<LoadPoint> points;  // one a load, by load
    std::optional<LineFit> fit;     // nothing: not enough loads
    double threshold = 0;
    std::optional<double> oneRm;  // kg
};

// The exercises of the sets, each once, in byte order.
std::vector<std::string> ExercisesOf(const std::vector<SetSummary>& sets);

// The profile of one exercise from the sets of that exercise among `sets`; each point is the
// best velocity of any set at that load (loads equal to 0.1 kg are one load).
ExerciseProfile ProfileOf(const std::string& exercise, const std::vector<SetSummary>& sets,
                          double threshold);

// The text shown instead of a line when there are fewer than two loads.
inline constexpr const char* kNotEnoughLoads = "not enough loads";

}  // namespace tavrix
