#pragma once

// Readiness: how fast the athlete moves a fixed warm-up load today against the same load on the
// previous sessions. A change counts when it is beyond the smallest worthwhile change (0.2 × the
// standard deviation between sessions) or beyond the typical error (the standard deviation of
// the differences between consecutive sessions over √2).

#include <optional>
#include <string>
#include <vector>

#include "engine/history.h"

namespace tavrix {

struct ReadinessSession {
    DateTime day;
    double bestVelocity = 0;  // m/s, the best of the day's sets at the load
    // Against the sessions before it; only with at least three of them.
    bool hasBaseline = false;
    double baselineMean = 0, baselineSd = 0;
    double change = 0;                   // m/s, today's best minus the baseline mean
    double smallestWorthwhile = 0;       // m/s
    std::optional<double> typicalError;  // m/s
    bool beyondWorthwhile = false, beyondTypicalError = false;
    bool Flagged() const { return beyondWorthwhile || beyondTypicalError; }
};

inline constexpr int kReadinessBaselineSessions = 3;

// One entry a day that has a set of the exercise at the load (within 0.05 kg), oldest first.
std::vector<ReadinessSession> ReadinessOf(const std::string& exercise, double loadKg,
                                          const std::vector<SetSummary>& sets);

// "On 2026-03-09 the best at 60 kg was 0.95 m/s, 0.04 m/s (4.4 %) above the baseline of the
// 5 sessions before (0.91 ± 0.02 m/s): beyond the smallest worthwhile change (0.004 m/s) and
// the typical error (0.015 m/s)." Numbers with the locale's decimal point.
std::string ReadinessSentence(const ReadinessSession& session, double loadKg, int baselineCount,
                              const TextLocale& locale);

}  // namespace tavrix
