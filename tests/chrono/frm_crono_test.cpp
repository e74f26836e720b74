/*
 * Tests the chronometer window against a clock the fixture owns and a prompts object that records
 * beeps, input prompts and scripted answers. The window reads `now` through a lambda, so a test
 * moves time by setting it and then either lets the window's real 100 ms timer fire inside the
 * event loop or calls Tick itself through RunTo. PressStart records the start instant before
 * clicking Start, and RunTo counts from there, so RunTo must follow PressStart and only be given
 * rising targets. Controls are found by object name, and the expected strings fix the window's
 * labels and formats.
 */
#include "chrono/frm_crono.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/scripted_prompts.h"
#include "support/widget_lookup.h"

namespace tavrix {
namespace {

using test::Control;

class Chronometer : public ::testing::Test {
  protected:
    // `window` is declared after `prompts` and `now`, so both exist before its constructor takes
    // them; the lambda reads `now` at each call, not once.
    Chronometer() : window(prompts, [this] { return now; }) {}

    QString Field(const char* name) { return Control<QLineEdit>(window, name)->text(); }
    QString Shown() {
        return Field("Txt_minuti") + ":" + Field("Txt_secondi") + "." + Field("Txt_decimi");
    }
    // Moves the clock on and lets the display timer tick, every 100 ms up to `toMs` after
    // Start.
    void RunTo(std::int64_t toMs) {
        // Resumes 100 ms after the last tick it made, so repeated calls never replay a tick, and
        // each step sets the clock before calling Tick. Example: after PressStart, RunTo(2300)
        // makes 23 ticks, the last at 2300 ms, and a later RunTo(2500) adds only the ticks at 2400
        // and 2500.
        for (std::int64_t e = lastTick + 100; e <= toMs; e += 100) {
            now = start + e;
            window.Tick();
            lastTick = e;
        }
    }
    void PressStart() {
        // The start instant is taken from the clock before the click, so the times RunTo steps
        // through line up with what the window measures from its own Start.
        start = now;
        lastTick = 0;
        QTest::mouseClick(Control<QPushButton>(window, "Command1"), Qt::LeftButton);
    }

    test::ScriptedPrompts prompts;
    // The clock begins away from zero, so the display can only read right if the window measures
    // from Start.
    std::int64_t now = 1'000'000;
    std::int64_t start = 0;
    std::int64_t lastTick = 0;
    Frm_crono window;
};

TEST_F(Chronometer, LoadsStoppedWithItsTextsAndTheAlarmTicked) {
    EXPECT_EQ(window.windowTitle(), "Time functions");
    EXPECT_EQ(Control<QGroupBox>(window, "Fre_crono")->title(), "Chronometer");
    // Before any start the three fields hold placeholder words, not digits.
    EXPECT_EQ(Shown(), "min:sec.dec");
    EXPECT_EQ(Control<QPushButton>(window, "Command1")->text(), "Start");
    EXPECT_EQ(Control<QPushButton>(window, "Command2")->text(), "Stop");
    auto* check = Control<QCheckBox>(window, "Chk_avviso_acustico");
    EXPECT_EQ(check->text(), "Activate audible alarm");
    EXPECT_TRUE(check->isChecked());
    auto* frame = Control<QGroupBox>(window, "Fre_conto_rovescia");
    EXPECT_EQ(frame->title(), "Audible alarm");
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(Control<QPushButton>(window, "cmd_conto_rovescia")->text(), "Set frequency");
    EXPECT_EQ(Field("txt_valore_cv"), "5 sec");
    EXPECT_EQ(window.AlarmInterval(), 5.0f);
    EXPECT_FALSE(window.AlarmArmed());
    EXPECT_FALSE(window.Running());

    const QFont font = Control<QLineEdit>(window, "Txt_secondi")->font();
    EXPECT_TRUE(font.bold());
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 13.5);
    // Minutes, seconds, tenths from left to right.
    window.show();
    EXPECT_LT(Control<QLineEdit>(window, "Txt_minuti")->x(),
              Control<QLineEdit>(window, "Txt_secondi")->x());
    EXPECT_LT(Control<QLineEdit>(window, "Txt_secondi")->x(),
              Control<QLineEdit>(window, "Txt_decimi")->x());
}

TEST_F(Chronometer, TheCheckBoxEnablesTheAlarmFrame) {
    window.show();
    auto* check = Control<QCheckBox>(window, "Chk_avviso_acustico");
    auto* setFrequency = Control<QPushButton>(window, "cmd_conto_rovescia");
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(Control<QGroupBox>(window, "Fre_conto_rovescia")->isEnabled());
    EXPECT_FALSE(setFrequency->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(Control<QGroupBox>(window, "Fre_conto_rovescia")->isEnabled());
    EXPECT_TRUE(setFrequency->isEnabled());
}

TEST_F(Chronometer, StartRunsTheDisplayTimerAndStopKeepsTheLastValues) {
    window.show();
    PressStart();
    auto* timer = Control<QTimer>(window, "Timer_1");
    EXPECT_TRUE(window.Running());
    EXPECT_EQ(timer->interval(), 100);

    // The real timer drives the display from the clock.
    now = start + 83'400;
    // Only the clock is moved here; the display catches up when the window's own timer fires
    // inside the event loop.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Shown() == "01:23.4"; }))
        << Shown().toStdString();

    QTest::mouseClick(Control<QPushButton>(window, "Command2"), Qt::LeftButton);
    EXPECT_FALSE(window.Running());
    // After Stop, moving the clock on by 5 s and running events must leave the display as it was.
    now += 5000;
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), "01:23.4");

    // Start again counts from zero.
    PressStart();
    RunTo(2300);
    // 23 ticks of 100 ms read 2.3 s.
    EXPECT_EQ(Shown(), "00:02.3");
}

TEST_F(Chronometer, BeepsThroughThePromptsWhileTheAlarmIsTicked) {
    PressStart();
    RunTo(10'100);
    EXPECT_EQ(prompts.beeps, 2);  // at 5 and 10 s, none at the start

    // Unticking the alarm stops the beeps, though the clock keeps passing multiples of 5 s.
    QTest::mouseClick(Control<QCheckBox>(window, "Chk_avviso_acustico"), Qt::LeftButton);
    RunTo(30'000);
    EXPECT_EQ(prompts.beeps, 2);
}

TEST_F(Chronometer, SetFrequencyTakesOnlyAWholeSecondOrMore) {
    struct Case {
        std::optional<QString> answer;
        float expectedInterval;
        const char* expectedText;
    };
    // Each case scripts one answer for the input prompt; a rejected, cancelled or sub-second
    // answer leaves the 7 second interval set by the first case, and the field shows the accepted
    // value followed by " sec".
    const Case cases[] = {
        {QString("7"), 7, "7 sec"},    {QString("abc"), 7, "7 sec"},
        {std::nullopt, 7, "7 sec"},  // cancelled
        {QString("0.4"), 7, "7 sec"},  {QString("-3"), 7, "7 sec"},
        {QString(""), 7, "7 sec"},     {QString(" 12.5 "), 12.5f, "12.5 sec"},
        {QString("60"), 60, "60 sec"},
    };
    auto* setFrequency = Control<QPushButton>(window, "cmd_conto_rovescia");
    for (const Case& c : cases) {
        prompts.inputAnswers = {c.answer};
        QTest::mouseClick(setFrequency, Qt::LeftButton);
        // A cancelled answer has no text, so the failure trace prints a marker instead.
        const QString shown = c.answer.value_or("<cancel>");
        EXPECT_EQ(window.AlarmInterval(), c.expectedInterval) << shown.toStdString();
        EXPECT_EQ(Field("txt_valore_cv"), c.expectedText) << shown.toStdString();
    }
    // Each click asks exactly once, and every prompt has the same wording.
    ASSERT_EQ(prompts.inputPrompts.size(), std::size(cases));
    for (const QString& prompt : prompts.inputPrompts)
        EXPECT_EQ(prompt, "Enter value in seconds:");
}

TEST_F(Chronometer, SetFrequencyReadsTheLocalesDecimalComma) {
    // The default locale is switched only around the call and put back right after, so the tests
    // that follow keep the C locale; the field then shows the comma as typed.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    prompts.inputAnswers = {QString("7,5")};
    window.AskAlarmInterval();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(window.AlarmInterval(), 7.5f);
    EXPECT_EQ(Field("txt_valore_cv"), "7,5 sec");
}

TEST_F(Chronometer, TheNewIntervalDrivesTheAlarm) {
    prompts.inputAnswers = {QString("7")};
    window.AskAlarmInterval();
    PressStart();
    RunTo(15'000);
    EXPECT_EQ(prompts.beeps, 2);  // 7 and 14 s
}

TEST_F(Chronometer, ClosingStopsIt) {
    window.show();
    PressStart();
    // Closing the window must stop the chronometer just as Stop does.
    window.close();
    EXPECT_FALSE(window.Running());
}

}  // namespace
}  // namespace tavrix
