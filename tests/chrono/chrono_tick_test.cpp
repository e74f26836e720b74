#include "chrono/chrono_tick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tavrix {
namespace {

// Runs the display timer from Start for `runMs`, one tick every 100 ms, and lists the beeps
// as the minutes and seconds fields read at that tick ("mm:ss").
std::vector<std::string> BeepsOver(std::int64_t runMs, float interval, bool alarmOn = true) {
    std::vector<std::string> beeps;
    bool armed = false;
    for (std::int64_t e = 100; e <= runMs; e += 100) {
        const ChronoTick tick = ChronoTickAt(e, interval, armed, alarmOn);
        if (tick.beep)
            beeps.push_back(tick.minutes + ":" + tick.seconds);
        armed = tick.armed;
    }
    return beeps;
}

std::string Label(int minute, int second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minute, second);
    return text;
}

TEST(ChronoAlarm, BeepsAtMultiplesWithinEachMinute) {
    struct Case {
        const char* name;
        float interval;
        std::int64_t runMs;
        std::vector<std::string> expected;
    };
    std::vector<std::string> every5, every7;
    for (int minute = 0; minute < 2; ++minute) {
        // The new minute's beep comes at "60" of the old minute, not at second 0.
        for (int second = 5; second <= 60; second += 5)
            every5.push_back(Label(minute, second));
        // 60 is no multiple of 7: the next beep is at 0 of the new minute, 4 s after 56.
        for (int second = 7; second <= 56; second += 7)
            every7.push_back(Label(minute, second));
        every7.push_back(Label(minute + 1, 0));
    }
    const Case cases[] = {
        {"interval 5", 5, 119900, every5},
        {"interval 7", 7, 120000, every7},
        {"interval 60", 60, 180000, {"00:60", "01:60", "02:60"}},
        {"interval 90", 90, 180000, {"01:00", "02:00", "03:00"}},
        {"interval 200", 200, 180000, {"01:00", "02:00", "03:00"}},
        {"interval 7.4 rounds to 7", 7.4f, 30000, {"00:07", "00:14", "00:21", "00:28"}},
        {"interval 20.5 rounds to 20", 20.5f, 60000, {"00:20", "00:40", "00:60"}},
        {"interval 0.4 rounds to 0: silent", 0.4f, 30000, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BeepsOver(c.runMs, c.interval), c.expected) << c.name;
}

TEST(ChronoAlarm, NoBeepAtStartAndNoneWithTheAlarmOff) {
    // The first ticks of a fresh start read 0 s: a multiple, but not armed.
    ChronoTick first = ChronoTickAt(100, 5, false, true);
    EXPECT_FALSE(first.beep);
    EXPECT_FALSE(first.armed);
    // Once a second that is no multiple has armed it, the multiple beeps and disarms.
    ChronoTick arming = ChronoTickAt(1000, 5, false, true);
    EXPECT_TRUE(arming.armed);
    ChronoTick multiple = ChronoTickAt(5000, 5, true, true);
    EXPECT_TRUE(multiple.beep);
    EXPECT_FALSE(multiple.armed);

    EXPECT_TRUE(BeepsOver(120000, 5, false).empty());
    // With the alarm off the armed state is left as it was.
    EXPECT_TRUE(ChronoTickAt(5000, 5, true, false).armed);
    EXPECT_FALSE(ChronoTickAt(5000, 5, true, false).beep);
}

TEST(ChronoDisplay, FieldsAtChosenTimes) {
    struct Case {
        std::int64_t ms;
        const char* minutes;
        const char* seconds;
        int tenths;
    };
    const Case cases[] = {
        {0, "00", "00", 0},       {100, "00", "00", 1},      {12340, "00", "12", 3},
        {12960, "00", "13", 0},  // 9.6 tenths round up to the next second's 0
        {12450, "00", "12", 4},  // 4.5 tenths: halves to even
        {12550, "00", "13", 6},  // 5.5 tenths: halves to even; 12.55 s shows 13
        {2500, "00", "03", 5},   // the seconds field rounds halves up
        {59400, "00", "59", 4},   {59500, "00", "60", 5},  // the old minute still, with "60"
        {59900, "00", "60", 9},   {60000, "01", "00", 0},    {61234, "01", "01", 2},
        {3599999, "59", "60", 0}, {6000000, "100", "00", 0},
    };
    for (const Case& c : cases) {
        const ChronoTick tick = ChronoTickAt(c.ms, 5, false, false);
        EXPECT_EQ(tick.minutes, c.minutes) << c.ms << " ms";
        EXPECT_EQ(tick.seconds, c.seconds) << c.ms << " ms";
        EXPECT_EQ(tick.tenths, c.tenths) << c.ms << " ms";
    }
}

TEST(ChronoDisplay, TenthsStayADigitAtAnyTime) {
    bool seen[10] = {};
    for (std::int64_t e = 0; e < 200000; e += 7) {
        const int tenths = ChronoTickAt(e, 5, false, true).tenths;
        ASSERT_GE(tenths, 0) << e;
        ASSERT_LE(tenths, 9) << e;
        seen[tenths] = true;
    }
    for (int d = 0; d < 10; ++d)
        EXPECT_TRUE(seen[d]) << d;
}

TEST(ChronoRounding, HalvesGoToEven) {
    const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2},  {2.5, 2},   {3.5, 4},
                                               {2.4, 2},   {2.6, 3},  {59.5, 60}, {60.5, 60},
                                               {-1.5, -2}, {-0.4, 0}, {7, 7}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(ChronoInterval, OnlyNumbersRoundingToAWholeSecondOrMoreAreTaken) {
    TextLocale comma;
    comma.decimalPoint = ',';
    struct Case {
        const char* text;
        const TextLocale& locale;
        std::optional<float> expected;
    };
    const TextLocale c = TextLocale::C();
    const Case cases[] = {
        {"7", c, 7.0f},
        {" 12 ", c, 12.0f},
        {"7.4", c, 7.4f},
        {"1.5", c, 1.5f},
        {"0.6", c, 0.6f},
        {"1e3", c, 1000.0f},
        {"7,5", comma, 7.5f},
        {"0.5", c, std::nullopt},  // rounds to 0
        {"0", c, std::nullopt},
        {"-5", c, std::nullopt},
        {"abc", c, std::nullopt},
        {"", c, std::nullopt},
        {"5 sec", c, std::nullopt},
        {"7,5", c, std::nullopt},
        {"1e40", c, std::nullopt},  // beyond a single
    };
    for (const Case& k : cases)
        EXPECT_EQ(ParseAlarmInterval(k.text, k.locale), k.expected) << '"' << k.text << '"';
}

}  // namespace
}  // namespace tavrix
