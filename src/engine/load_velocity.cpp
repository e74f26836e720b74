#include "engine/load_velocity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace tavrix {

double DefaultMinimumVelocity(const std::string& exercise) {
    std::string name = exercise;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.find("deadlift") != std::string::npos)
        return 0.15;
    if (name.find("bench") != std::string::npos)
        return 0.17;
    return 0.30;
}

std::optional<LineFit> FitLine(const std::vector<LoadPoint>& points) {
    if (points.size() < 2)
        return std::nullopt;
    const double n = static_cast<double>(points.size());
    double mx = 0, my = 0;
    for (const LoadPoint& p : points) {
        mx += p.loadKg;
        my += p.velocity;
    }
    mx /= n;
    my /= n;
    // Sums about the means keep the figures exact enough for loads of hundreds of kilos.
    double sxx = 0, sxy = 0, syy = 0;
    for (const LoadPoint& p : points) {
        const double dx = p.loadKg - mx, dy = p.velocity - my;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    if (sxx <= 0)
        return std::nullopt;
    LineFit fit;
    fit.slope = sxy / sxx;
    fit.intercept = my - fit.slope * mx;
    fit.r2 = syy > 0 ? (sxy * sxy) / (sxx * syy) : 1.0;
    return fit;
}

std::optional<double> OneRepetitionMaximum(const LineFit& fit, double threshold) {
    if (!(fit.slope < 0))
        return std::nullopt;
    const double load = (threshold - fit.intercept) / fit.slope;
    if (!(load > 0) || !std::isfinite(load))
        return std::nullopt;
    return load;
}

std::vector<std::string> ExercisesOf(const std::vector<SetSummary>& sets) {
    std::set<std::string> names;
    for (const SetSummary& s : sets)
        names.insert(s.exercise);
    return {names.begin(), names.end()};
}

ExerciseProfile ProfileOf(const std::string& exercise, const std::vector<SetSummary>& sets,
                          double threshold) {
    ExerciseProfile profile;
    profile.exercise = exercise;
    profile.threshold = threshold;
    std::map<long long, LoadPoint> best;  // by load in tenths of a kilo
    for (const SetSummary& s : sets) {
        if (s.exercise != exercise)
            continue;
        ++profile.sets;
        const long long key = std::llround(s.loadKg * 10);
        auto [it, fresh] = best.try_emplace(key, LoadPoint{s.loadKg, s.bestVelocity});
        if (!fresh)
            it->second.velocity = std::max(it->second.velocity, s.bestVelocity);
    }
    for (const auto& entry : best)
        profile.points.push_back(entry.second);
    profile.fit = FitLine(profile.points);
    if (profile.fit)
        profile.oneRm = OneRepetitionMaximum(*profile.fit, threshold);
    return profile;
}

}  // namespace tavrix
