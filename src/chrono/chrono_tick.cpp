/*
 * Turns an elapsed time into the chronometer's digits and alarm state, and checks a typed alarm
 * interval; both round halves to even through RoundHalfEven.
 */
#include "chrono/chrono_tick.h"

#include <cmath>

namespace tavrix {

namespace {

std::string TwoDigits(float value) {
    std::string text = FormatFixed(value, 0, TextLocale::C());
    // Pads on the left to two characters, so 7 becomes "07"; a wider value such as 123 is left
    // whole.
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), '0');
    return text;
}

}  // namespace

ChronoTick ChronoTickAt(std::int64_t elapsedMs, float alarmInterval, bool armed, bool alarmOn) {
    const std::int64_t e = elapsedMs < 0 ? 0 : elapsedMs;
    const float t = static_cast<float>(e);

    ChronoTick tick;
    const float withinSecond = static_cast<float>(e % 1000) / 100.0f;
    // The hundreds of milliseconds, rounded and wrapped: at 1960 ms, 960 / 100 = 9.6 rounds to 10,
    // and % 10 shows 0.
    tick.tenths = static_cast<int>(RoundHalfEven(withinSecond)) % 10;

    const float s = t / 1000.0f;
    const float m = std::floor(s / 60.0f);
    // Seconds within the minute: at 125000 ms, s = 125, m = 2 and r = 5.
    const float r = s < 60.0f ? s : s - 60.0f * m;

    tick.armed = armed;
    const double n = RoundHalfEven(alarmInterval);
    if (alarmOn && n >= 1) {
        const double rounded = RoundHalfEven(r);
        // With interval 5, r = 10.2 rounds to 10, a multiple, so it beeps only if armed and then
        // disarms; later ticks in that second stay silent until second 11 re-arms.
        if (std::fmod(rounded, n) == 0) {
            tick.beep = armed;
            tick.armed = false;
        } else {
            tick.armed = true;
        }
    }

    tick.seconds = TwoDigits(r);
    tick.minutes = TwoDigits(m);
    return tick;
}

std::optional<float> ParseAlarmInterval(std::string_view text, const TextLocale& locale) {
    const std::optional<double> number = ParseNumber(text, locale);
    if (!number)
        return std::nullopt;
    const float interval = static_cast<float>(*number);
    // A value such as 0.4 rounds to 0 and is refused; 1.5 rounds to 2 and is kept unrounded.
    if (!std::isfinite(interval) || RoundHalfEven(interval) < 1)
        return std::nullopt;
    return interval;
}

}  // namespace tavrix
