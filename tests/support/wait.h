#pragma once

// Waiting in tests on real devices: events keep being dispatched, the time limits are
// generous, and the wait ends as soon as the condition holds.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tavrix::test {

inline constexpr int kDeviceTimeoutMs = 20000;

template <typename Condition>
bool WaitUntil(Condition&& condition, int timeoutMs = kDeviceTimeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;  // wakes the sleep now and then to look at the condition again
    tick.start(20);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets events run for a while; for checking that something does NOT happen.
inline void RunEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    QTimer tick;
    tick.start(10);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace tavrix::test
