#include "engine/load_velocity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "engine/student_t.h"

namespace tavrix {

namespace {

// Velocities at the one-repetition maximum, for names that say exactly which lift it is.
// - bench press 0.17 m/s: González-Badillo and Sánchez-Medina 2010, "Movement velocity as a
//   measure of loading intensity in resistance training" (Int J Sports Med 31: 347-352);
// - squat, back squat, full squat 0.30 m/s: Conceição et al. 2016, "Movement velocity as a
//   measure of exercise intensity in three lower limb exercises" (J Sports Sci 34: 1099-1106),
//   0.29 ± 0.05 m/s in the full squat, and Sánchez-Medina et al. 2017, "Estimation of relative
//   load from bar velocity in the full back squat exercise" (Sports Med Int Open 1: E80-E88),
//   0.32 ± 0.03 m/s;
// - deadlift 0.15 m/s: Helms et al. 2017, "RPE and velocity relationships for the back squat,
//   bench press, and deadlift in powerlifters" (J Strength Cond Res 31: 292-297).
// A variant (an incline, a Romanian deadlift, a bench pull) is another lift with its own
// velocity, and gets none.
struct KnownThreshold {
    const char* name;
    double velocity;
};
constexpr KnownThreshold kKnownThresholds[] = {
    {"bench press", 0.17}, {"squat", 0.30},    {"back squat", 0.30},
    {"full squat", 0.30},  {"deadlift", 0.15},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

long long LoadKey(double loadKg) {
    return std::llround(loadKg * 10);
}

// One point a load: the best velocity of the sets at that load.
std::vector<LoadPoint> BestPerLoad(const std::vector<const SetSummary*>& sets) {
    std::map<long long, LoadPoint> best;
    for (const SetSummary* s : sets) {
        auto [it, fresh] =
            best.try_emplace(LoadKey(s->loadKg), LoadPoint{s->loadKg, s->bestVelocity});
        if (!fresh)
            it->second.velocity = std::max(it->second.velocity, s->bestVelocity);
    }
    std::vector<LoadPoint> points;
    for (const auto& entry : best)
        points.push_back(entry.second);
    return points;
}

std::size_t DistinctLoads(const std::vector<const SetSummary*>& sets) {
    std::set<long long> loads;
    for (const SetSummary* s : sets)
        loads.insert(LoadKey(s->loadKg));
    return loads.size();
}

bool SameDay(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

std::string TwoDigits(int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}

}  // namespace

std::optional<double> DefaultMinimumVelocity(std::string_view exercise) {
    std::string name = Lower(exercise);
    // Spaces around the name or doubled inside it do not make another exercise.
    std::string tidy;
    for (char c : name) {
        if (c == ' ' && (tidy.empty() || tidy.back() == ' '))
            continue;
        tidy += c;
    }
    if (!tidy.empty() && tidy.back() == ' ')
        tidy.pop_back();
    for (const KnownThreshold& k : kKnownThresholds) {
        if (tidy == k.name)
            return k.velocity;
    }
    return std::nullopt;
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
    fit.n = static_cast<int>(points.size());
    fit.meanLoad = mx;
    fit.sxx = sxx;
    if (fit.n >= 3) {
        double sse = 0;
        for (const LoadPoint& p : points) {
            const double r = p.velocity - fit.VelocityAt(p.loadKg);
            sse += r * r;
        }
        fit.residualSd = std::sqrt(sse / (n - 2));
        fit.t975 = StudentTQuantile(0.975, fit.n - 2);
    }
    return fit;
}

double PredictionHalfWidth(const LineFit& fit, double loadKg) {
    if (fit.n < 3)
        return 0;
    const double d = loadKg - fit.meanLoad;
    return fit.t975 * fit.residualSd * std::sqrt(1.0 + 1.0 / fit.n + d * d / fit.sxx);
}

std::optional<LoadEstimate> LoadForVelocity(const LineFit& fit, double velocity,
                                            std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (!(fit.slope < 0))
        return fail(kLineDoesNotFall);
    LoadEstimate estimate;
    estimate.loadKg = (velocity - fit.intercept) / fit.slope;
    if (!(estimate.loadKg > 0) || !std::isfinite(estimate.loadKg))
        return fail(kNoPositiveLoad);
    if (fit.n < 3) {
        estimate.noInterval = kFewerThanThreeLoads;
        return estimate;
    }
    // The band meets the velocity where (v̂(L) - v)² = k²(1 + 1/n + d²/Sxx), d = L - L̄,
    // k = t·s: a quadratic in d that opens upwards only when the line falls faster than the
    // band widens; otherwise the band holds the velocity at every load beyond some point.
    const double k2 = fit.t975 * fit.t975 * fit.residualSd * fit.residualSd;
    const double gap = fit.VelocityAt(fit.meanLoad) - velocity;
    const double a = fit.slope * fit.slope - k2 / fit.sxx;
    const double b = 2 * fit.slope * gap;
    const double c = gap * gap - k2 * (1.0 + 1.0 / fit.n);
    if (!(a > 1e-12 * fit.slope * fit.slope)) {
        estimate.noInterval = kBandNeverMeets;
        return estimate;
    }
    const double root = std::sqrt(std::max(0.0, b * b - 4 * a * c));
    const double low = fit.meanLoad + (-b - root) / (2 * a);
    const double high = fit.meanLoad + (-b + root) / (2 * a);
    if (!(low > 0)) {
        estimate.noInterval = kBandReachesZero;
        return estimate;
    }
    estimate.low = low;
    estimate.high = high;
    return estimate;
}

bool ParseSessionChoice(std::string_view text, SessionChoice* choice) {
    if (text == "latest") {
        *choice = {SessionChoice::Latest, {}};
        return true;
    }
    if (text == "all") {
        *choice = {SessionChoice::All, {}};
        return true;
    }
    DateTime day;
    if (!ParseIsoDate(text, &day))
        return false;
    *choice = {SessionChoice::Day, day};
    return true;
}

std::optional<LoadEstimate> ExerciseProfile::LoadFor(double velocity, std::string* reason) const {
    if (!fit) {
        if (reason)
            *reason = kNotEnoughLoads;
        return std::nullopt;
    }
    return LoadForVelocity(*fit, velocity, reason);
}

std::optional<double> ExerciseProfile::PercentOfOneRm(double velocity) const {
    if (!fit || !oneRm || !(fit->slope < 0))
        return std::nullopt;
    // Faster than the line's empty bar is no load at all.
    const double load = std::max(0.0, (velocity - fit->intercept) / fit->slope);
    return load / oneRm->loadKg * 100.0;
}

std::vector<std::string> ExercisesOf(const std::vector<SetSummary>& sets) {
    std::set<std::string> names;
    for (const SetSummary& s : sets)
        names.insert(s.exercise);
    return {names.begin(), names.end()};
}

namespace {

// The sets of the exercise on one day, and whether only its test sets are taken.
std::vector<const SetSummary*> SetsOfDay(const std::vector<const SetSummary*>& sets,
                                         const DateTime& day, bool* testOnly) {
    std::vector<const SetSummary*> all, tests;
    for (const SetSummary* s : sets) {
        if (!SameDay(s->date, day))
            continue;
        all.push_back(s);
        if (s->annotation.type == SetType::Test)
            tests.push_back(s);
    }
    *testOnly = DistinctLoads(tests) >= 3;
    return *testOnly ? tests : all;
}

}  // namespace

std::vector<DateTime> ProfileDays(const std::string& exercise,
                                  const std::vector<SetSummary>& sets) {
    std::map<long long, std::pair<DateTime, std::set<long long>>> days;
    for (const SetSummary& s : sets) {
        if (s.exercise != exercise)
            continue;
        auto& day = days[DayNumber(s.date)];
        day.first = {s.date.year, s.date.month, s.date.day};
        day.second.insert(LoadKey(s.loadKg));
    }
    std::vector<DateTime> result;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        if (it->second.second.size() >= 3)
            result.push_back(it->second.first);
    }
    return result;
}

ExerciseProfile ProfileOf(const std::string& exercise, const std::vector<SetSummary>& sets,
                          std::optional<double> threshold, SessionChoice choice) {
    ExerciseProfile profile;
    profile.exercise = exercise;
    profile.kind = choice.kind;
    profile.threshold = threshold;
    std::vector<const SetSummary*> ofExercise;
    for (const SetSummary& s : sets) {
        if (s.exercise == exercise)
            ofExercise.push_back(&s);
    }
    std::vector<const SetSummary*> used;
    if (choice.kind == SessionChoice::All) {
        used = ofExercise;
    } else if (!ofExercise.empty()) {
        DateTime day = choice.day;
        if (choice.kind == SessionChoice::Latest) {
            const std::vector<DateTime> days = ProfileDays(exercise, sets);
            if (!days.empty()) {
                day = days.front();
            } else {
                // No day has three loads: the latest day's line, which says why it has no
                // interval.
                const SetSummary* latest =
                    *std::max_element(ofExercise.begin(), ofExercise.end(),
                                      [](const SetSummary* a, const SetSummary* b) {
                                          return SecondsOf(a->date) < SecondsOf(b->date);
                                      });
                day = latest->date;
            }
        }
        profile.hasDay = true;
        profile.day = {day.year, day.month, day.day};
        used = SetsOfDay(ofExercise, profile.day, &profile.testSetsOnly);
    }
    std::stable_sort(used.begin(), used.end(), [](const SetSummary* a, const SetSummary* b) {
        return SecondsOf(a->date) > SecondsOf(b->date);
    });
    profile.sets = static_cast<int>(used.size());
    for (const SetSummary* s : used)
        profile.setPaths.push_back(s->path);
    profile.points = BestPerLoad(used);
    profile.fit = FitLine(profile.points);
    if (!profile.fit) {
        profile.oneRmNote = kNotEnoughLoads;
        return profile;
    }
    if (!threshold) {
        profile.oneRmNote = kNoThreshold;
        return profile;
    }
    std::string reason;
    profile.oneRm = LoadForVelocity(*profile.fit, *threshold, &reason);
    if (!profile.oneRm) {
        profile.oneRmNote = reason;
        return profile;
    }
    profile.oneRmNote = profile.oneRm->noInterval;
    double heaviest = 0;
    for (const LoadPoint& p : profile.points)
        heaviest = std::max(heaviest, p.loadKg);
    profile.extrapolated = heaviest < 0.8 * profile.oneRm->loadKg;
    return profile;
}

std::string SessionText(const ExerciseProfile& profile) {
    if (!profile.hasDay)
        return "all";
    return std::to_string(profile.day.year) + '-' + TwoDigits(profile.day.month) + '-' +
           TwoDigits(profile.day.day);
}

}  // namespace tavrix

namespace tavrix {

namespace {

std::string Kilos(double kg, const TextLocale& locale) {
    return FormatFixed(kg, 0, locale);
}

}  // namespace

std::string OneRmText(const ExerciseProfile& profile, const TextLocale& locale,
                      const std::string& dash) {
    if (!profile.oneRm)
        return "1RM: none (" + profile.oneRmNote + ")";
    const LoadEstimate& e = *profile.oneRm;
    std::string text = "1RM " + Kilos(e.loadKg, locale) + " kg (";
    if (e.low && e.high)
        return text + Kilos(*e.low, locale) + dash + Kilos(*e.high, locale) + ")";
    return text + e.noInterval + ")";
}

std::string TargetText(const ExerciseProfile& profile, double lowVelocity, double highVelocity,
                       const TextLocale& locale, const std::string& dash) {
    if (highVelocity < lowVelocity)
        std::swap(lowVelocity, highVelocity);
    const bool zone = highVelocity > lowVelocity;
    std::string text = "for " + FormatFixed(lowVelocity, 2, locale);
    if (zone)
        text += dash + FormatFixed(highVelocity, 2, locale);
    text += " m/s: ";
    std::string reason;
    // The faster end of a zone is the lighter load.
    const auto light = profile.LoadFor(highVelocity, &reason);
    const auto heavy = zone ? profile.LoadFor(lowVelocity, &reason) : light;
    if (!light || !heavy)
        return text + "none (" + reason + ")";
    text += zone ? Kilos(light->loadKg, locale) + dash + Kilos(heavy->loadKg, locale) + " kg"
                 : Kilos(light->loadKg, locale) + " kg";
    if (light->low && heavy->high)
        return text + " (" + Kilos(*light->low, locale) + dash + Kilos(*heavy->high, locale) + ")";
    return text + " (" + (light->noInterval.empty() ? heavy->noInterval : light->noInterval) + ")";
}

}  // namespace tavrix
