#pragma once

// What the history window draws: the trend of each set's best velocity over the dates, an
// exercise's load-velocity profile with its line, prediction band and estimated maximum, and
// the readiness at a warm-up load.

#include <QString>
#include <vector>

#include "engine/history.h"
#include "engine/load_velocity.h"
#include "engine/readiness.h"
#include "engine/text_format.h"

class QCustomPlot;

namespace tavrix {

enum class TrendSeries { PerExercise, PerLoad };

// One series a exercise, or a exercise and load, in date order; the plot is emptied first.
// Every set is a dot (graphs 0 to n - 1, one a series); a series' line (graph n + i for series
// i) joins one set a day, the day's heaviest (the fastest of those), so the lighter sets of a
// day stand apart instead of being joined by a vertical stroke. Ticks fall on whole days.
void DrawTrend(QCustomPlot& plot, const std::vector<SetSummary>& sets, TrendSeries by,
               const TextLocale& locale);

// The points, the least-squares line with its 95 % prediction band, the threshold, and the
// estimated 1RM with its interval.
void DrawProfile(QCustomPlot& plot, const ExerciseProfile& profile);

// Which sets the line comes from: "From 2026-01-19: 4 sets, 4 loads (the day's test sets)" or
// "From every set shown: 12 sets, 5 loads (the best at each load)".
QString ProfileSource(const ExerciseProfile& profile);

// "v = 1.263 - 0.00871 × load    R² = 0.945", or the reason there is no line.
QString ProfileSummary(const ExerciseProfile& profile, const TextLocale& locale);

// "1RM 142 kg (131–156) at 0.30 m/s, 95 % prediction interval", the reason there is no interval
// or no 1RM, and the warning when the 1RM lies far beyond the loads lifted.
QString OneRmSummary(const ExerciseProfile& profile, const TextLocale& locale);

// Each session's best velocity at the load, the baseline before it, and the sessions whose
// change is beyond the smallest worthwhile change or the typical error ringed.
void DrawReadiness(QCustomPlot& plot, const std::vector<ReadinessSession>& sessions);

}  // namespace tavrix
