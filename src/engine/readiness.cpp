/*
 * Gathers set summaries into one readiness session per day for one exercise and load, rates each
 * day's best velocity against every earlier day, and renders a rated session as a sentence.
 * ReadinessOf keys days by DayNumber in a std::map, so they are visited in ascending order and
 * each day's baseline is built from the days before it. ReadinessSentence only reads the fields
 * ReadinessOf fills in.
 */
#include "engine/readiness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace tavrix {

namespace {

// Sample standard deviation, n − 1 in the divisor; fewer than two values give 0, so that divisor
// is never zero. For {0.90, 0.92, 0.91}, mean 0.91: squares sum to 0.0002, over 2 gives 0.0001,
// root 0.01.
double SampleSd(const std::vector<double>& values, double mean) {
    if (values.size() < 2)
        return 0;
    double ss = 0;
    for (double v : values)
        ss += (v - mean) * (v - mean);
    return std::sqrt(ss / static_cast<double>(values.size() - 1));
}

// Zero-padded year-month-day, the same for every locale.
std::string Day(const DateTime& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

}  // namespace

std::vector<ReadinessSession> ReadinessOf(const std::string& exercise, double loadKg,
                                          const std::vector<SetSummary>& sets) {
    std::map<long long, ReadinessSession> days;
    for (const SetSummary& s : sets) {
        // Loads within 0.05 kg count as one: 60.04 joins 60, while 60.1 does not.
        if (s.exercise != exercise || std::fabs(s.loadKg - loadKg) > 0.05)
            continue;
        // try_emplace makes a default session only for a day not seen yet; fresh marks that day's
        // first set, which stores the date.
        auto [it, fresh] = days.try_emplace(DayNumber(s.date));
        ReadinessSession& day = it->second;
        if (fresh)
            day.day = {s.date.year, s.date.month, s.date.day};
        // bestVelocity starts at 0, so the day keeps its fastest set.
        day.bestVelocity = std::max(day.bestVelocity, s.bestVelocity);
    }
    std::vector<ReadinessSession> result;
    std::vector<double> before;
    for (auto& [number, session] : days) {
        // A day is rated only once three earlier days exist; the first three get no baseline but
        // still feed the later ones.
        if (static_cast<int>(before.size()) >= kReadinessBaselineSessions) {
            double mean = 0;
            for (double v : before)
                mean += v;
            mean /= static_cast<double>(before.size());
            double diffs = 0, diffMean = 0;
            std::vector<double> differences;
            // Consecutive differences of the earlier days. For {0.90, 0.92, 0.91} they are {0.02,
            // −0.01}: mean 0.005, SD 0.0212, so the typical error is 0.0212 / √2 = 0.015.
            for (std::size_t i = 1; i < before.size(); ++i)
                differences.push_back(before[i] - before[i - 1]);
            for (double d : differences)
                diffMean += d;
            diffMean /= static_cast<double>(differences.size());
            diffs = SampleSd(differences, diffMean);
            session.hasBaseline = true;
            session.baselineMean = mean;
            session.baselineSd = SampleSd(before, mean);
            session.change = session.bestVelocity - mean;
            // With a baseline SD of 0.01, the smallest worthwhile change is 0.002 m/s.
            session.smallestWorthwhile = 0.2 * session.baselineSd;
            session.typicalError = diffs / std::sqrt(2.0);
            session.beyondWorthwhile = std::fabs(session.change) > session.smallestWorthwhile;
            session.beyondTypicalError = std::fabs(session.change) > *session.typicalError;
        }
        // Added after the rating, so a day never counts in its own baseline; the baseline grows
        // with every earlier day rather than using a fixed window.
        before.push_back(session.bestVelocity);
        result.push_back(session);
    }
    return result;
}

std::string ReadinessSentence(const ReadinessSession& s, double loadKg, int baselineCount,
                              const TextLocale& locale) {
    std::string text = "On " + Day(s.day) + " the best at " + FormatFixed(loadKg, 1, locale) +
                       " kg was " + FormatFixed(s.bestVelocity, 2, locale) + " m/s";
    if (!s.hasBaseline)
        return text + "; a baseline needs " + std::to_string(kReadinessBaselineSessions) +
               " sessions at this load before it.";
    // A baseline mean of 0 or below shows 0 % instead of dividing by it.
    const double pct = s.baselineMean > 0 ? s.change / s.baselineMean * 100.0 : 0.0;
    // The change and percentage are printed as absolute values; their sign only chooses between
    // below and above.
    text += ", " + FormatFixed(std::fabs(s.change), 2, locale) + " m/s (" +
            FormatFixed(std::fabs(pct), 1, locale) + " %) " + (s.change < 0 ? "below" : "above") +
            " the baseline of the " + std::to_string(baselineCount) + " sessions before (" +
            FormatFixed(s.baselineMean, 2, locale) + " \xB1 " +
            FormatFixed(s.baselineSd, 2, locale) + " m/s): ";
    const std::string swc =
        "the smallest worthwhile change (" + FormatFixed(s.smallestWorthwhile, 3, locale) + " m/s)";
    const std::string te =
        "the typical error (" + FormatFixed(s.typicalError.value_or(0), 3, locale) + " m/s)";
    // The two flags give four outcomes, so the sentence names each threshold as passed or not.
    if (s.beyondWorthwhile && s.beyondTypicalError)
        text += "beyond " + swc + " and " + te + ".";
    else if (s.beyondWorthwhile)
        text += "beyond " + swc + " but within " + te + ".";
    else if (s.beyondTypicalError)
        text += "beyond " + te + " but within " + swc + ".";
    else
        text += "within " + swc + " and " + te + ".";
    return text;
}

}  // namespace tavrix
