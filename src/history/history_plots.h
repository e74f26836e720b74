#pragma once

// What the history window draws: the trend of each set's best velocity over the dates, and an
// exercise's load-velocity profile with its line and estimated maximum.

#include <QString>
#include <vector>

#include "engine/history.h"
#include "engine/load_velocity.h"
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

// The points, the least-squares line down to the threshold, and the threshold.
void DrawProfile(QCustomPlot& plot, const ExerciseProfile& profile);

// "v = 1.263 - 0.00871 × load    R² = 0.945    1RM at 0.17 m/s: 125.4 kg", or the reason
// there is no line or no maximum.
QString ProfileSummary(const ExerciseProfile& profile, const TextLocale& locale);

}  // namespace tavrix
