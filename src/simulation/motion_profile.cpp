/*
 * Describes a bar's position over time as back-to-back segments, each moving from its start
 * position to its end position either linearly or along a half-cosine. Squats builds the segments
 * from set parameters and can add a seeded noise trace. The CSV readers build linear segments from
 * time and position points. PositionAt and SpeedAt find the segment for a time and add the noise
 * and its slope, so inside a segment the speed is exactly the derivative of the position.
 */
#include "simulation/motion_profile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>

namespace tavrix::sim {

namespace {

// Noise wobbles at a rate a loaded bar and its cable could plausibly show.
constexpr double kNoiseSpacing = 0.05;  // s between noise knots

// Path from 0 to 1 whose speed rises and falls as a half sine: no square step of speed, and
// a peak of pi/2 times the mean, about what a bar shows in a squat. (A minimum-jerk path
// would creep out of the bottom so slowly that the first centimetres would read as rest.)
double SmoothFraction(double u) {
    // Goes from 0 at u = 0 to 1 at u = 1 and passes 0.5 at u = 0.5.
    return (1 - std::cos(std::numbers::pi * u)) / 2;
}
double SmoothSlope(double u) {
    // Derivative of SmoothFraction with respect to u. Multiplied by (p1 - p0) / span, it gives the
    // speed in position units per second.
    return std::numbers::pi / 2 * std::sin(std::numbers::pi * u);
}

bool ParseDouble(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return false;
    // from_chars rejects a leading plus sign, so it is removed here. A lone "+" then fails as
    // empty input.
    if (text.front() == '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed and the value must be finite, so "1.5x", "inf" and "nan" are
    // all rejected.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

void MotionProfile::Append(double duration, double toPosition, Shape shape) {
    // A new segment starts where the last one ended, in both time and position.
    const double t0 = duration_;
    const double p0 = segments_.empty() ? startPosition_ : segments_.back().p1;
    // A duration of zero or less adds nothing, so no segment has zero length, which would make u
    // divide by zero.
    if (duration <= 0)
        return;
    segments_.push_back({t0, t0 + duration, p0, toPosition, shape});
    duration_ = t0 + duration;
}

MotionProfile MotionProfile::Squats(const SquatSet& set) {
    MotionProfile profile;
    const double top = set.topMm;
    // For example, a top of 1200 and a depth of 500 put the bottom at 700.
    const double bottom = set.topMm - set.depthMm;
    profile.startPosition_ = top;
    // The opening rest lasts at least kMinRestS, even if the set asks for less.
    profile.Append(std::max(set.restBeforeS, SquatSet::kMinRestS), top, Shape::Linear);
    double concentricSpeed = set.concentricSpeed;
    for (int rep = 0; rep < set.reps; ++rep) {
        // The duration is distance over speed: 500 mm at 500 per second takes 1 s.
        profile.Append(set.depthMm / set.eccentricSpeed, bottom, Shape::Smooth);
        profile.Append(set.pauseBottomS, bottom, Shape::Linear);
        profile.Append(set.depthMm / concentricSpeed, top, Shape::Smooth);
        // Speed drops after each way up. With 10% fatigue and a start of 500, later reps rise at
        // 450, then 405, and so on, so the concentric phases get longer.
        concentricSpeed *= 1 - set.fatiguePct / 100;
        profile.Append(set.pauseTopS, top, Shape::Linear);
    }

    if (set.noiseMm > 0) {
        // Knots from the raw generator output, which the standard fixes bit for bit, so a
        // seed gives the same trace everywhere. The ends stay exact.
        std::mt19937 generator(set.seed);
        // For example, a 6.02 s profile gives ceil(120.4) = 121 spacings and therefore 122 knots.
        // Only knots 1 to 120 are filled.
        const auto knots = static_cast<std::size_t>(std::ceil(profile.duration_ / kNoiseSpacing));
        profile.noiseKnots_.resize(knots + 1, 0.0);
        for (std::size_t k = 1; k < knots; ++k) {
            // The raw value is divided by the generator's largest output, so unit lies in [0, 1]
            // and the noise in [-noiseMm, +noiseMm].
            const double unit = static_cast<double>(generator()) / 4294967295.0;  // 0 to 1
            profile.noiseKnots_[k] = set.noiseMm * (2 * unit - 1);
        }
    }
    return profile;
}

std::optional<MotionProfile> MotionProfile::FromCsvText(std::string_view text,
                                                        std::string_view name, std::string* error) {
    // When error is given, it receives "name line N: why". A line of 0 leaves out the line part.
    auto fail = [&](int line, const std::string& why) -> std::optional<MotionProfile> {
        if (error) {
            std::ostringstream message;
            message << name;
            if (line > 0)
                message << " line " << line;
            message << ": " << why;
            *error = message.str();
        }
        return std::nullopt;
    };

    std::vector<std::pair<double, double>> points;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line need not end with a newline.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines are skipped but still counted, so the line numbers in messages match the
        // file.
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        // The header is accepted only before the first point.
        if (points.empty() && line == "time_s,position_mm")
            continue;

        const std::size_t comma = line.find(',');
        double time = 0;
        double position = 0;
        // A line must hold exactly one comma, with a number on each side.
        if (comma == std::string_view::npos ||
            line.find(',', comma + 1) != std::string_view::npos ||
            !ParseDouble(line.substr(0, comma), time) ||
            !ParseDouble(line.substr(comma + 1), position)) {
            return fail(lineNumber, "expected \"time_s,position_mm\" with two numbers, found \"" +
                                        std::string(line) + "\"");
        }
        if (time < 0)
            return fail(lineNumber, "time " + std::string(line.substr(0, comma)) + " is negative");
        // Times must strictly increase, which keeps every later segment longer than zero.
        if (!points.empty() && time <= points.back().first)
            return fail(lineNumber, "time " + std::string(line.substr(0, comma)) +
                                        " does not come after the previous line's");
        points.emplace_back(time, position);
    }
    if (points.size() < 2)
        return fail(0, "a profile needs at least two \"time_s,position_mm\" lines");

    MotionProfile profile;
    profile.startPosition_ = points.front().second;
    // This first step holds the first position until the first point's time, and adds nothing when
    // that time is 0. For example, (0.5, 100) and (1.5, 300) give a 0.5 s hold at 100 and then a 1
    // s ramp to 300.
    profile.Append(points.front().first, points.front().second, Shape::Linear);
    for (std::size_t i = 1; i < points.size(); ++i)
        profile.Append(points[i].first - points[i - 1].first, points[i].second, Shape::Linear);
    return profile;
}

std::optional<MotionProfile> MotionProfile::FromCsvFile(const std::string& path,
                                                        std::string* error) {
    // The file is opened in binary mode, so "\r\n" endings reach the parser unchanged and the
    // parser strips the '\r'.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot be opened";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        if (error)
            *error = path + ": cannot be read";
        return std::nullopt;
    }
    return FromCsvText(text.str(), path, error);
}

const MotionProfile::Segment* MotionProfile::SegmentAt(double t) const {
    // Only [0, duration) has segments, so the end time itself counts as past the profile.
    if (segments_.empty() || t < 0 || t >= duration_)
        return nullptr;
    // Segments are in time order. upper_bound returns the first one ending after t, so a t exactly
    // on a boundary belongs to the later segment.
    const auto it = std::upper_bound(segments_.begin(), segments_.end(), t,
                                     [](double time, const Segment& s) { return time < s.t1; });
    return it == segments_.end() ? nullptr : &*it;
}

std::optional<MotionProfile::NoiseSpan> MotionProfile::NoiseSpanAt(double t) const {
    // There is no noise at or before time 0, or when no knots were made.
    if (noiseKnots_.empty() || t <= 0)
        return std::nullopt;
    const double x = t / kNoiseSpacing;
    // For example, t = 0.12 gives x = 2.4: the span runs from knot 2 to knot 3 with fraction 0.4.
    const auto k = static_cast<std::size_t>(x);
    // The last knot has no following knot, so the noise ends there.
    if (k + 1 >= noiseKnots_.size())
        return std::nullopt;
    return NoiseSpan{noiseKnots_[k], noiseKnots_[k + 1], x - static_cast<double>(k)};
}

double MotionProfile::NoiseAt(double t) const {
    const auto span = NoiseSpanAt(t);
    if (!span)
        return 0;
    // The noise uses the same half-cosine easing as the segments, so its slope is zero at every
    // knot and the trace has no kinks.
    const double w = (1 - std::cos(std::numbers::pi * span->fraction)) / 2;
    return span->from + (span->to - span->from) * w;
}

double MotionProfile::NoiseSlopeAt(double t) const {
    const auto span = NoiseSpanAt(t);
    if (!span)
        return 0;
    const double dw =
        std::numbers::pi * std::sin(std::numbers::pi * span->fraction) / (2 * kNoiseSpacing);
    return (span->to - span->from) * dw;
}

double MotionProfile::PositionAt(double t) const {
    const Segment* s = SegmentAt(t);
    if (!s) {
        // Before the start, or with no segments, the start position is returned. At or after the
        // end, the last position is returned without noise.
        if (t < 0 || segments_.empty())
            return startPosition_;
        return segments_.back().p1;
    }
    const double u = (t - s->t0) / (s->t1 - s->t0);
    const double f = s->shape == Shape::Smooth ? SmoothFraction(u) : u;
    return s->p0 + (s->p1 - s->p0) * f + NoiseAt(t);
}

double MotionProfile::SpeedAt(double t) const {
    const Segment* s = SegmentAt(t);
    // Outside the profile the bar is treated as still.
    if (!s)
        return 0;
    const double span = s->t1 - s->t0;
    const double u = (t - s->t0) / span;
    const double slope = s->shape == Shape::Smooth ? SmoothSlope(u) : 1.0;
    return (s->p1 - s->p0) / span * slope + NoiseSlopeAt(t);
}

}  // namespace tavrix::sim
