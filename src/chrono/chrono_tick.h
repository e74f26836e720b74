#pragma once

// What the chronometer shows, and whether it beeps, at one tick of its display timer. Pure
// arithmetic on the elapsed time, so every second of a minute can be checked without waiting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text_format.h"

namespace tavrix {

struct ChronoTick {
    int tenths = 0;       // 0 to 9
    std::string minutes;  // two digits at least
    std::string seconds;  // two digits; "60" from 59.5 s to the minute
    bool beep = false;    // the alarm sounds at this tick
    bool armed = false;   // AlarmArmed after this tick
};

// One tick, `elapsedMs` after Start. The alarm beeps when the seconds within the minute,
// rounded, reach a multiple of the rounded interval while armed; any second that is not a
// multiple arms it. With the alarm off, or an interval that rounds below 1, `armed` passes
// through unchanged and nothing beeps.
ChronoTick ChronoTickAt(std::int64_t elapsedMs, float alarmInterval, bool armed, bool alarmOn);

// A typed alarm interval: a number in the locale's notation that rounds (halves to even) to a
// whole number of at least 1. Nothing for anything else.
std::optional<float> ParseAlarmInterval(std::string_view text, const TextLocale& locale);

}  // namespace tavrix
